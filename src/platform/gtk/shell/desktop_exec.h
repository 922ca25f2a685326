#pragma once
#include <optional>
#include <string>

// The Exec key of desktop entries: quoting one argument, reading the program
// back. Values here are the unescaped strings GKeyFile hands out.
namespace vantarel::gtkshell {

// `argument` as one Exec argument: double-quoted when it holds a reserved
// character, with ", `, $ and \ escaped inside the quotes; % always doubled
// so it is not taken for a field code.
std::string quoteExecArgument(const std::string& argument);

// The program an Exec value starts (its first argument, quotes and %%
// undone), or nothing when the value does not parse.
std::optional<std::string> execProgram(const std::string& exec);

}  // namespace vantarel::gtkshell
