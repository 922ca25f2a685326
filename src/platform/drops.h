#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vantarel::platform {

// One kind of data a drop from another program carried: its type as offered
// ("text/uri-list", "text/x-moz-url", ...) and its content as UTF-8 text.
struct DropData {
    std::string type;
    std::string text;
    bool operator==(const DropData&) const = default;
};

// A drop from another program on a view, read whole.
struct Drop {
    // What the page answered when asked what lies where the drop landed, as
    // JSON text ("null" for nothing).
    std::string placeJson;
    std::vector<DropData> data;
};

// What the backend found about one URI a drop named. Nothing in a dropped
// file is run or loaded; desktop entries are only parsed.
struct DroppedFile {
    std::string uri;               // as asked
    std::string path = {};         // the local path a file: URI names, decoded; else empty
    bool exists = false;           // a file or folder is there
    bool isFolder = false;
    std::string displayName = {};  // the name the desktop shows for it
    // A desktop entry (a .desktop file, or an application: URI naming one).
    bool isDesktopEntry = false;
    std::string appId = {};    // its id among the installed applications; empty when not installed
    std::string appName = {};  // the application's name; empty when the entry cannot be read
    bool operator==(const DroppedFile&) const = default;
};

// Looks at what a drop names, off the main thread.
class DroppedFiles {
public:
    virtual ~DroppedFiles() = default;
    // `done` gets one answer per URI, in order, on the main thread.
    virtual void describe(std::vector<std::string> uris,
                          std::function<void(std::vector<DroppedFile>)> done) = 0;
};

// Takes drops from other programs on a web view. Called on the main thread.
class DropReceiver {
public:
    virtual ~DropReceiver() = default;
    // Which of the offered types to read, best first; none refuses the drop.
    virtual std::vector<std::string> typesToRead(const std::vector<std::string>& offered) = 0;
    // Whether the drop is taken; `files` answers about what it names.
    virtual bool didReceiveDrop(const Drop& drop, DroppedFiles& files) = 0;
};

}  // namespace vantarel::platform
