#pragma once
#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/backend.h"

namespace vantarel::gtk {

// The words after the program's name, as a command line forwarded to (or
// received by) the application carries them.
std::vector<std::string> commandWords(GApplicationCommandLine* commandLine);

// Writes a command's output to the terminal that gave it and gives its exit status.
int answer(GApplicationCommandLine* commandLine, const platform::CommandResult& result);

// Runs a command from the terminal (`vantarel list`...) without the toolkit:
// handed to the running program when one answers on the session bus, else
// run here on the stored library. Gives the exit status.
int runTerminalCommand(const char* appId, int argc, char** argv,
                       platform::ApplicationDelegate& delegate);

}  // namespace vantarel::gtk
