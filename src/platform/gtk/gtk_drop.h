#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/drops.h"

namespace vantarel::gtk {

// What the drop plumbing needs of the view whose drops it takes.
struct DropHost {
    GtkWidget* window;  // the view's window, which takes the drops in the view's place
    GtkWidget* view;
    // Where drops go now; null refuses them.
    std::function<platform::DropReceiver*()> receiver;
    // Runs script in the page and gives its result as JSON text ("error: ..." when it failed).
    std::function<void(const std::string&, std::function<void(const std::string&)>)> ask;
    // Runs script in the page, its result not awaited.
    std::function<void(const std::string&)> run;
};

// Takes drops from other programs on the host's window, so that WebKit never
// sees them (it would open a dropped file or address in the view, and the
// view must have no drop target of its own for that): the data is read here,
// the page is asked only where the drop landed and shows where it would.
// Pointer drags inside the page are not drags to GTK and stay the page's.
void takeDrops(DropHost host);
// Refuses drops on `window` again and forgets its host.
void stopDrops(GtkWidget* window);

// The backend's answers about dropped URIs, looked up on a worker thread.
platform::DroppedFiles& droppedFiles();

}  // namespace vantarel::gtk
