#include "library/backup.h"

#include "app/app_delegate.h"
#include "library/file_io.h"
#include "library/json_form.h"

namespace vantarel {

void AppDelegate::exportData() {
    platform::SavePanelOptions options;
    options.allowedContentTypes = {platform::ContentType::Json};
    options.nameFieldStringValue = kBackupFileName;
    auto path = platform_.modal.runSavePanel(options);
    if (!path) return;
    auto bytes = encodeLibrary(groups);
    if (!bytes) return;
    writeFileAtomically(*path, *bytes);
}

void AppDelegate::importData() {
    platform::OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    options.allowedContentTypes = {platform::ContentType::Json};
    auto path = platform_.modal.runOpenPanel(options);
    if (!path) return;
    std::string bytes;
    if (!readWholeFile(*path, bytes)) return;
    auto imported = decodeLibrary(bytes);
    if (!imported) return;

    platform::AlertOptions alert;
    alert.messageText = "Import Data";
    alert.informativeText = "Replace all existing data with imported data? (" +
                            std::to_string(imported->size()) + " groups found)";
    alert.buttons = {"Replace All", "Merge (Add)", "Cancel"};
    const int answer = platform_.modal.runAlert(alert);
    if (answer == 0) {
        groups = std::move(*imported);
    } else if (answer == 1) {
        groups.insert(groups.end(), std::make_move_iterator(imported->begin()),
                      std::make_move_iterator(imported->end()));
    } else {
        return;
    }
    saveData();
    refreshWebView();
}

}  // namespace vantarel
