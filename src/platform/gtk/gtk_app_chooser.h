#pragma once
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/modal.h"

namespace vantarel::gtk {

// Lists the applications the user can see (as the desktop's menus do) in a
// modal dialog over `parent`, filtered by what is typed; the one chosen, or
// nothing when cancelled.
std::optional<platform::AppChoice> runAppChooser(GtkWindow* parent);

// What an open application chooser shows, for the test hook.
struct AppChooserState {
    std::string filter;
    std::vector<std::string> shown;  // names of the listed rows, in order
    std::optional<std::string> selected;
};
// Nothing when `window` is not an application chooser.
std::optional<AppChooserState> appChooserState(GtkWindow* window);

}  // namespace vantarel::gtk
