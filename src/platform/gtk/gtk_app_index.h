#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/app_index.h"

namespace vantarel::gtk {

// What the desktop's application chooser lists: every entry GIO finds in the
// user's, the system's and Flatpak's data folders (XDG_DATA_HOME,
// XDG_DATA_DIRS), less those hidden, NoDisplay or for other desktops; texts
// in the user's language. Safe on any thread.
std::vector<platform::InstalledApp> readInstalledApps();

// Reads on a worker thread of its own, once the main loop has nothing more
// urgent to do, and again each time GIO's app info monitor says the set
// changed; a change while a read runs makes one more read after it.
class GtkAppIndex : public platform::AppIndex {
public:
    GtkAppIndex();
    ~GtkAppIndex() override;
    GtkAppIndex(const GtkAppIndex&) = delete;
    GtkAppIndex& operator=(const GtkAppIndex&) = delete;

    // Main thread only.
    void watch(std::function<void(std::vector<platform::InstalledApp>)> changed) override;
    std::vector<platform::InstalledApp> readNow() override { return readInstalledApps(); }

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantarel::gtk
