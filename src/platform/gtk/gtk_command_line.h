#pragma once
#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/backend.h"

namespace vantarel::gtk {

// The words after the program's name, as a command line forwarded to (or
// received by) the application carries them.
std::vector<std::string> commandWords(GApplicationCommandLine* commandLine);

// Where the command line was typed, and an answer that keeps it open (its
// terminal waiting) for as long as a copy of it is kept.
platform::CommandOrigin commandOrigin(GApplicationCommandLine* commandLine);

// Writes a command's output to the terminal that gave it and gives its exit status.
int answer(GApplicationCommandLine* commandLine, const platform::CommandResult& result);

// How registering on the session bus went.
enum class Registration {
    Done,           // this process is the running program, or reaches it
    AfterACommand,  // a terminal command run without a program held the name, or
                    // its holder went or was busy: try a new application
    Failed,         // anything else; GLib tells why when it tries again
};
// Registers `app` under `appId`, waiting for a terminal command that runs
// without a program to end rather than handing anything to it.
Registration registerAfterCommands(GApplication* app, const char* appId);

// Runs a command from the terminal (`vantarel list`...) without the toolkit:
// handed to the running program when one answers on the session bus, else
// run here on the stored library. Gives the exit status.
int runTerminalCommand(const char* appId, int argc, char** argv,
                       platform::ApplicationDelegate& delegate);

}  // namespace vantarel::gtk
