#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vantarel::platform {

// An installed application as the desktop's application chooser lists it.
// Texts are in the user's language, valid UTF-8.
struct InstalledApp {
    std::string id;       // desktop file id, with ".desktop" ("org.gnome.Calculator.desktop")
    std::string name;     // the name menus show
    std::string generic;  // its generic name ("Web Browser"), may be empty
    std::vector<std::string> keywords;
    std::string exec;     // file name of the program it runs, may be empty

    bool operator==(const InstalledApp&) const = default;
};

// The installed applications, read away from the main thread.
class AppIndex {
public:
    virtual ~AppIndex() = default;
    // Reads the applications off the main thread and calls `changed` on the
    // main thread with all of them; again, with all of them, each time the
    // installed set changes. Called once.
    virtual void watch(std::function<void(std::vector<InstalledApp>)> changed) = 0;
    // Reads them now, on the calling thread (a command from the terminal).
    virtual std::vector<InstalledApp> readNow() = 0;
};

}  // namespace vantarel::platform
