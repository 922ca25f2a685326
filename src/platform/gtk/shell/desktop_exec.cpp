/*
 * Turns an argument into Exec text and gets the program back out of such text. Writing escapes and
 * quotes first and doubles percent signs last; reading undoes these in reverse, so the order on
 * both sides must stay matched.
 */
#include "platform/gtk/shell/desktop_exec.h"

#include <glib.h>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtkshell {

namespace {

std::string doublePercent(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

std::string undoublePercent(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skips the second sign of a pair, so 50%% gives 50% and %%%% gives %%; a lone % is kept.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

}  // namespace

std::string quoteExecArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs quotes too, or it would vanish between the spaces.
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    if (!needsQuotes) return doublePercent(argument);
    std::string out = "\"";
    for (char c : argument) {
        // Inside the quotes a$b becomes a\$b.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return doublePercent(out);
}

std::optional<std::string> execProgram(const std::string& exec) {
    // Double quotes with these escapes are a subset of what the shell parser
    // reads, so it undoes them exactly; nothing is run.
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) return std::nullopt;
    GStrvPtr owned(argv);
    if (!argv[0]) return std::nullopt;
    return undoublePercent(argv[0]);
}

}  // namespace vantarel::gtkshell
