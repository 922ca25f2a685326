/*
 * Turns the typed words into a Command and supplies the launching, checks and messages shared by
 * the two ways of running it: on the running board's library or straight on the stored one.
 * parseCommand comes first and settles which options go together, so code that runs an import can
 * take an empty browser to mean that a file was named. Refusals travel as a ready Output inside a
 * variant or optional, which callers hand back unchanged. Nothing is remembered between calls; the
 * files, launcher and host are passed in by the caller.
 */
#include "cli/command.h"

#include <algorithm>

#include "library/browser_profiles.h"
#include "launch/launch_notice.h"
#include "launch/launch_plan.h"
#include "library/json_form.h"
#include "search/search_rank.h"

namespace vantarel::cli {
namespace {

constexpr const char* kUsageText =
    "usage: vantarel list [--json | QUERY...]\n"
    "       vantarel run QUERY...\n"
    "       vantarel export FILE [--force]\n"
    "       vantarel import FILE --merge|--replace\n"
    "       vantarel import --browser NAME [--profile PROFILE]\n";

Output usage(const std::string& why) { return {kUsage, "", "vantarel: " + why + "\n" + kUsageText}; }

std::string curlyQuoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string counted(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

bool isCommandWord(const std::string& word) {
    return word == "list" || word == "run" || word == "export" || word == "import";
}

// One slash joins the two: "/home/a" and "b.json" give "/home/a/b.json", while "/" gives
// "/b.json". An empty path stays empty rather than becoming the folder itself.
std::string pathFrom(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty() || path[0] == '/') return path;
    return folder + (folder.back() == '/' ? "" : "/") + path;
}

std::variant<Command, Output> parseCommand(const std::vector<std::string>& words,
                                           const std::string& folder) {
    // The parsing below relies on this check: words[0] needs a first word, and whatever is not
    // list, run or export is later taken as import.
    if (words.empty() || !isCommandWord(words[0])) return usage("no command given");
    Command command;
    const std::string& verb = words[0];
    std::vector<std::string> rest(words.begin() + 1, words.end());
    if (verb == "list") {
        // Words are a query whose matches are listed; after "--" any word is.
        bool dashes = false;
        // The verb is already List by default. Only the first "--" is dropped, so "list -- --json"
        // looks for the text "--json" and a second "--" becomes a word of the query.
        for (const auto& word : rest) {
            if (!dashes && word == "--") {
                dashes = true;
            } else if (!dashes && word == "--json") {
                command.json = true;
            } else if (!dashes && word.starts_with('-')) {
                return usage("list takes only --json and words to look for, not " + curlyQuoted(word));
            } else {
                command.query.push_back(word);
            }
        }
        if (command.json && !command.query.empty())
            return usage("list --json lists the whole library; give words to look for without it");
        return command;
    }
    if (verb == "run") {
        command.verb = Command::Verb::Run;
        // Everything after "run" is the query, "--" once dropped, so a title
        // may start with a dash.
        bool dashes = false;
        for (const auto& word : rest) {
            // The dropped "--" may stand anywhere: "run a -- b -- c" looks for "a b -- c".
            if (word == "--" && !dashes) {
                dashes = true;
                continue;
            }
            command.query.push_back(word);
        }
        if (command.query.empty()) return usage("run needs the words to look for");
        return command;
    }
    command.verb = verb == "export" ? Command::Verb::Export : Command::Verb::Import;
    bool merge = false;
    bool browserGiven = false;
    // Counted by index because an option may take the following word as its value and step over
    // it.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& word = rest[i];
        const bool import = command.verb == Command::Verb::Import;
        if (import && (word == "--browser" || word == "--profile" || word.starts_with("--browser=") ||
                       word.starts_with("--profile="))) {
            // The condition above lets through only the two options, bare or with "=", so this
            // prefix is enough to tell them apart.
            const bool browser = word.starts_with("--browser");
            const auto eq = word.find('=');
            std::string value;
            if (eq != std::string::npos) value = word.substr(eq + 1);
            else if (i + 1 < rest.size()) value = rest[++i];
            // Both "--browser=" and a bare "--browser" at the end leave the value empty. `word`
            // still refers to the option after ++i, and without "=" the substr gives all of it, so
            // each message reads "--browser needs a name".
            if (value.empty()) return usage(word.substr(0, eq) + " needs a name");
            (browser ? command.browser : command.profile) = value;
            browserGiven |= browser;
        } else if (import && (word == "--merge" || word == "--replace")) {
            (word == "--merge" ? merge : command.replace) = true;
        } else if (command.verb == Command::Verb::Export && word == "--force") {
            command.force = true;
        } else if (command.file.empty() && !word.empty() && (word[0] != '-' || word == "-")) {
            // Only one file fits: a second one finds this filled and is refused below. A lone "-"
            // is accepted as an ordinary file name, so with a folder it becomes a path ending in
            // "/-".
            command.file = word;
        } else {
            return usage(verb + " does not take " + curlyQuoted(word));
        }
    }
    // A profile alone enters too, so that it is refused here. This branch returns before the file
    // checks: with --browser the file stays empty and --merge is accepted but not needed.
    if (browserGiven || !command.profile.empty()) {
        if (!browserGiven) return usage("--profile goes with --browser");
        if (!command.file.empty()) return usage("import takes a file or --browser, not both");
        // Bookmarks are only ever added to the board.
        if (command.replace) return usage("import --browser adds bookmarks; it cannot --replace");
        // A misspelt name is a usage error (64) that lists the known ones. Whether a known browser
        // is present is found out later, by browserBookmarks.
        const auto known = knownBrowserIds();
        if (std::find(known.begin(), known.end(), command.browser) == known.end()) {
            std::string names;
            for (const auto& id : known) names += (names.empty() ? "" : ", ") + id;
            return usage("no browser is called " + curlyQuoted(command.browser) + "; known: " + names);
        }
        return command;
    }
    if (command.file.empty()) return usage(verb + " needs a file");
    command.file = pathFrom(folder, command.file);
    // Equal means neither or both were given; exactly one passes.
    if (command.verb == Command::Verb::Import && merge == command.replace)
        return usage("import needs one of --merge or --replace");
    return command;
}

// A group without links still gets its title line; an empty library gives empty text.
std::string listText(const Library& library) {
    std::string out;
    for (const LinkGroup& group : library) {
        out += group.title + "\n";
        for (const auto& link : group.links)
            out += "  " + link.title + "\t" + link.actionType + "\t" + link.payload + "\n";
    }
    return out;
}

// An unknown action type is returned as an outcome that did not start, with its reason in words,
// so callers treat it like any launch that failed.
platform::LaunchOutcome startLink(const QuickLink& link, platform::Launcher& launcher,
                                  const platform::HostInfo& host,
                                  std::function<void(const platform::ExitReport&)> onFailedExit) {
    // Terminal has a plan function of its own and is handled before the general one. It passes no
    // callback, so onFailedExit is not called for such a link.
    if (link.actionType == "Terminal")
        return launcher.launch(terminalPlanFor(link.payload, host).plan, nullptr);
    if (auto plan = launchPlanFor(link.actionType, link.payload, host))
        return launcher.launch(*plan, std::move(onFailedExit));
    return {false, 0, "Its action type " + curlyQuoted(link.actionType) + " is not one this program knows."};
}

// Worded by the same exitNotice as the board's own message, so window and terminal tell the same
// failure alike.
Output failedEndText(const std::string& title, const platform::ExitReport& report) {
    const Notice notice = exitNotice(title, report);
    return {1, "", "vantarel: " + notice.title + "\n" + notice.detail + "\n"};
}

// `keptAs` is empty when nothing had been stored before the replacement, and the second line is
// then left out.
std::string importedText(std::size_t groups, bool replaced, const std::string& keptAs) {
    if (!replaced) return "Added " + counted(groups, "group") + "\n";
    return "Replaced the library with " + counted(groups, "group") + "\n" +
           (keptAs.empty() ? "" : "The one before was kept as " + keptAs + "\n");
}

Output fileNotRead(const std::string& path, const platform::ReadOutcome& read) {
    const std::string why =
        read.state == platform::ReadOutcome::State::Absent ? "The file is not there." : read.reason;
    return {1, "", "vantarel: could not read " + path + ": " + why + "\n"};
}

Output notABackup(const std::string& path) {
    return {1, "", "vantarel: nothing was imported: " + path +
                       " is not a library backup or bookmark file this program can read.\n"};
}

// With --force the file is not even read. Otherwise it may be written only if absent or if its
// bytes decode as a library; a file that is there but cannot be read is refused as well.
std::optional<Output> exportRefused(const Command& command, platform::Files& files) {
    if (command.force) return std::nullopt;
    const auto there = files.readFile(command.file);
    if (there.state == platform::ReadOutcome::State::Absent) return std::nullopt;
    // A backup of ours is what export writes: replacing it is what was asked.
    if (there.state == platform::ReadOutcome::State::Ok && decodeLibrary(there.bytes)) return std::nullopt;
    return Output{1, "", "vantarel: nothing was exported: " + command.file +
                             " is there and is not a library backup; add --force to write over it.\n"};
}

}  // namespace vantarel::cli
