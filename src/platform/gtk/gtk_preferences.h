#pragma once
#include <string>

#include "platform/preferences.h"

namespace vantarel::gtk {

// Preferences as files in one folder (by default $XDG_CONFIG_HOME/vantarel):
// the library key as "library.json", other data keys as "<key>.data", string
// keys in the key file "settings.ini". Every write replaces its file atomically.
class FilePreferences : public platform::Preferences {
public:
    explicit FilePreferences(std::string folder);

    std::optional<std::string> dataForKey(const std::string& key) override;
    bool setData(const std::string& key, const std::string& bytes) override;
    std::optional<std::string> stringForKey(const std::string& key) override;
    bool setString(const std::string& key, const std::string& value) override;
    std::optional<std::string> keepAside(const std::string& key) override;

    const std::string& folder() const { return folder_; }
    // The file that holds a data key.
    std::string dataPath(const std::string& key) const;

private:
    bool ensureFolder();
    std::string settingsPath() const;

    std::string folder_;
};

// The default folder: g_get_user_config_dir()/vantarel.
std::string defaultPreferencesFolder();

}  // namespace vantarel::gtk
