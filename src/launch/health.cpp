/*
 * Judges whether a link can work on this machine without starting it. linkProblem builds the same
 * plan a launch uses and puts its steps, path or command to the probe. For Terminal and Shell
 * links, commandWord cuts the program's name out of the command line: rawWord splits, isAssignment
 * skips leading variables and unquoted strips the quotes. An empty result means that no problem
 * was found or that nothing can be told, so doubtful syntax yields no message.
 */
#include "launch/health.h"

#include <set>
#include <string_view>

#include "launch/launch_plan.h"

namespace vantarel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Characters that end a word when not quoted.
bool endsWord(char c) { return isBlank(c) || std::string_view(";&|<>()").find(c) != std::string_view::npos; }

bool isNameStart(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// Words a shell handles itself, in sh, bash, zsh and fish: no program to look for.
const std::set<std::string, std::less<>> kShellWords = {
    "!", ".", ":", "[", "[[", "{", "}", "abbr", "alias", "and", "argparse", "autoload", "begin", "bg", "bind",
    "bindkey", "break", "builtin", "caller", "case", "cd", "command", "contains", "continue", "coproc",
    "declare", "dirs", "disown", "do", "done", "echo", "elif", "else", "emulate", "end",
    "esac", "eval", "exec", "exit", "export", "false", "fc", "fg", "fi", "for", "function",
    "functions", "getopts", "hash", "help", "history", "if", "in", "jobs", "kill", "let",
    "local", "logout", "math", "noglob", "not", "or", "popd", "print", "printf", "pushd", "pwd",
    "read", "readonly", "repeat", "return", "select", "set", "setopt", "shift", "shopt",
    "source", "status", "string", "suspend", "switch", "test", "then", "time", "times", "trap", "true",
    "type", "typeset", "ulimit", "umask", "unalias", "unset", "unsetopt", "until", "wait",
    "whence", "while",
};

// One word of a command line from `pos`, as written (quotes kept); `pos` ends
// after it. Nothing when a quote is left open.
std::optional<std::string> rawWord(const std::string& line, std::size_t& pos) {
    // When the line is at an operator such as "|", the loop below does not run and the result is
    // an empty word, which commandWord takes as the end of its search.
    const std::size_t start = pos;
    while (pos < line.size() && !endsWord(line[pos])) {
        const char c = line[pos++];
        if (c == '\\') {
            if (pos == line.size()) return std::nullopt;
            ++pos;
        } else if (c == '\'' || c == '"') {
            while (pos < line.size() && line[pos] != c) pos += (c == '"' && line[pos] == '\\') ? 2 : 1;
            // `pos` may stand one past the end here, not just at it: an escape in double quotes
            // skips two characters even when the backslash is the last one. Hence >= rather than
            // ==.
            if (pos >= line.size()) return std::nullopt;
            ++pos;
        }
    }
    return line.substr(start, pos - start);
}

// Expects the word as written, quotes included. "CC=gcc" passes; "=x", "2A=x" and "a-b=c" do not,
// because the part before the first "=" must be a valid variable name.
bool isAssignment(const std::string& word) {
    const auto equals = word.find('=');
    if (equals == std::string::npos || equals == 0 || !isNameStart(word[0])) return false;
    for (std::size_t i = 1; i < equals; ++i)
        if (!isNameChar(word[i])) return false;
    return true;
}

// The word with its quotes removed; nothing when the shell would expand it.
// A leading "~" or "~/" is kept for the caller to expand.
std::optional<std::string> unquoted(const std::string& word) {
    // Relies on rawWord having accepted the word: quotes are closed and each backslash has a
    // character after it, so the ++i lookups below stay inside the word.
    std::string text;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '\\') {
            text += word[++i];
        } else if (c == '\'') {
            while (word[++i] != '\'') text += word[i];
        } else if (c == '"') {
            while (word[++i] != '"') {
                if (word[i] == '$' || word[i] == '`') return std::nullopt;
                // Within double quotes a backslash disappears only before these four characters.
                // "a\$b" gives a$b, while "a\nb" keeps its backslash.
                if (word[i] == '\\' && std::string_view("$`\"\\").find(word[i + 1]) != std::string_view::npos)
                    ++i;
                text += word[i];
            }
        } else if (std::string_view("$`*?[]{}").find(c) != std::string_view::npos) {
            return std::nullopt;
        } else if (c == '~' && !(i == 0 && (word.size() == 1 || word[1] == '/'))) {
            // Forms such as "~bob/bin" need the shell to look up a user, so they count as
            // expansion; "~" alone and "~/bin" pass through.
            return std::nullopt;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> commandProblem(const std::string& payload, const platform::LaunchPlan& plan,
                                          const platform::HostInfo& host, platform::HealthProbe& probe) {
    const auto word = commandWord(payload);
    if (!word) return std::nullopt;
    // A relative path is taken from the folder the command runs in.
    std::string name = expandHome(*word, host.homeDirectory);
    // The probe needs a full path for names with a slash: "./build.sh" with working directory
    // /home/u becomes "/home/u/./build.sh". A bare name such as "git" is passed as it is.
    if (name.find('/') != std::string::npos && name[0] != '/' && !plan.workingDirectory.empty())
        name = plan.workingDirectory + "/" + name;
    if (probe.commandFound(name)) return std::nullopt;
    return "Command not found: " + *word;
}

// The steps are alternatives, so one available step is enough. A plan without steps counts as
// unavailable.
bool anyStepAvailable(const platform::LaunchPlan& plan, platform::HealthProbe& probe) {
    for (const auto& step : plan.steps)
        if (probe.stepAvailable(step)) return true;
    return false;
}

}  // namespace

std::optional<std::string> commandWord(const std::string& commandLine) {
    std::size_t pos = 0;
    // Each round reads one word, and only assignments lead to another: "A=1 B=2 make" takes three
    // rounds and gives "make". A line of nothing but assignments ends with no word.
    while (true) {
        while (pos < commandLine.size() && isBlank(commandLine[pos])) ++pos;
        if (pos == commandLine.size()) return std::nullopt;
        const auto word = rawWord(commandLine, pos);
        if (!word || word->empty()) return std::nullopt;  // an operator or an open quote
        if (isAssignment(*word)) continue;
        // "name()" or "name ()" defines a function.
        std::size_t next = pos;
        while (next < commandLine.size() && isBlank(commandLine[next])) ++next;
        if (next < commandLine.size() && commandLine[next] == '(') return std::nullopt;
        auto text = unquoted(*word);
        // The shell words are compared after unquoting, so a quoted "cd" is recognised as well.
        if (!text || text->empty() || kShellWords.contains(*text)) return std::nullopt;
        return text;
    }
}

std::optional<std::string> linkProblem(const QuickLink& link, const platform::HostInfo& host,
                                       platform::HealthProbe& probe) {
    if (link.actionType == "Terminal") {
        const TerminalPlan terminal = terminalPlanFor(link.payload, host);
        // The terminal comes first: without one the command could not run, whatever it names.
        if (!anyStepAvailable(terminal.plan, probe)) return terminal.plan.whenNoneInstalled;
        return commandProblem(link.payload, terminal.plan, host, probe);
    }
    const auto plan = launchPlanFor(link.actionType, link.payload, host);
    if (!plan) return "Unknown action type: " + link.actionType;
    if (link.actionType == "Shell") return commandProblem(link.payload, *plan, host, probe);
    // The path is checked before the programs, so a link to a deleted file names that file even
    // when no program could open it either.
    if (!plan->requiredPath.empty() && !probe.pathExists(plan->requiredPath))
        return "No such file or folder: " + plan->requiredPath;
    if (!anyStepAvailable(*plan, probe)) return plan->whenNoneInstalled;
    return std::nullopt;
}

}  // namespace vantarel
