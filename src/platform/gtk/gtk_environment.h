#pragma once
#include <gio/gio.h>

#include <optional>
#include <string>

namespace vantarel::gtk {

// Programs started from links get the environment the user started us with,
// not the variables the backend sets for its own web views, nor what belonged
// to our own start (the startup notification we were given, the test socket).

// Takes a copy of the environment as it is now, less our own start's
// variables. Called first thing in the program, on the main thread.
void rememberUserEnvironment();

// The remembered environment, "NAME=value" strings ending with a null; taken
// now when it was not yet. Owned here, valid until the next remembering.
char** userEnvironment();

// One variable of the remembered environment; nothing when it was not set.
std::optional<std::string> userVariable(const std::string& name);

// Makes `context` give the programs it starts the remembered environment.
void useUserEnvironment(GAppLaunchContext* context);

}  // namespace vantarel::gtk
