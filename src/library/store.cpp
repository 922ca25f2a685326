#include "library/store.h"

#include "app/app_delegate.h"
#include "library/json_form.h"

namespace vantarel {

void AppDelegate::loadData() {
    auto& prefs = platform_.preferences;
    if (auto bytes = prefs.dataForKey(kLibraryKey)) {
        if (auto library = decodeLibrary(*bytes)) {
            groups = std::move(*library);
            return;
        }
    }
    // Whatever is stored but unreadable is kept aside before the example
    // library replaces it, so the user's data is never lost.
    prefs.keepAside(kLibraryKey);
    groups = defaultGroups();
    saveData();
}

void AppDelegate::saveData() {
    auto bytes = encodeLibrary(groups);
    if (!bytes) return;
    platform_.preferences.setData(kLibraryKey, *bytes);
}

}  // namespace vantarel
