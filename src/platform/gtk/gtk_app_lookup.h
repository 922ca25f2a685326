#pragma once
#include <gio/gio.h>

#include <string>

#include "platform/gtk/glib_ptr.h"
#include "platform/launcher.h"

namespace vantarel::gtk {

// What runs a launch step, found the same way by the launcher and by the
// health checks, so that a link shown as working is one that starts.
// Safe on any thread: GIO's application lookups only, nothing of GTK.

// The application a step other than Process runs; null when none is installed.
// OpenWithDefault gets the default application for its target.
GObjectPtr<GAppInfo> applicationFor(const platform::LaunchStep& step);

// The executable a Process step runs (a name looked up on PATH, or a path);
// empty when there is no such executable.
std::string executableFor(const std::string& name);

bool stepInstalled(const platform::LaunchStep& step);

// An argument as an application receives it: an address as it is, a path as a
// file URI. A relative path is taken from `base`, so that nothing (such as a
// name starting with "-") is ever read as an option.
std::string uriFor(const std::string& argument, const std::string& base);

}  // namespace vantarel::gtk
