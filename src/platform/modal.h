#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vantarel::platform {

struct AlertOptions {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;  // in the order added
    int defaultButton = 0;             // index of the button Return chooses
};

enum class ContentType {
    Json,
    Application,
    Importable,  // what Import takes: backups and browsers' bookmark files
};

struct OpenPanelOptions {
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    std::vector<ContentType> allowedContentTypes;  // empty: anything
    // Folder to start in; a path that is not a folder starts in its nearest
    // existing parent folder, and with none the home folder.
    std::optional<std::string> directory;
};

struct SavePanelOptions {
    std::vector<ContentType> allowedContentTypes;
    std::string nameFieldStringValue;
};

// An installed application the user chose.
struct AppChoice {
    std::string id;    // desktop entry id, without ".desktop"
    std::string name;  // its display name
};

// Application-modal alerts and file panels. Every call blocks until answered.
class Modal {
public:
    virtual ~Modal() = default;
    // Index of the button chosen (0 = first button), or -1 when dismissed otherwise.
    virtual int runAlert(const AlertOptions& options) = 0;
    // Absolute path chosen, or nothing when cancelled or no path was given.
    virtual std::optional<std::string> runOpenPanel(const OpenPanelOptions& options) = 0;
    virtual std::optional<std::string> runSavePanel(const SavePanelOptions& options) = 0;
    // Lists the installed applications by name, filterable by typing; nothing
    // when cancelled.
    virtual std::optional<AppChoice> runAppChooser() = 0;
};

}  // namespace vantarel::platform
