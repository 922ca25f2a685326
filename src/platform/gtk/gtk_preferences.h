#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/gtk/gtk_store_lock.h"
#include "platform/gtk/gtk_store_watch.h"
#include "platform/preferences.h"

namespace vantarel::gtk {

// Preferences as files in one folder (by default $XDG_CONFIG_HOME/vantarel):
// the library key as "library.json", other data keys as "<key>.data", string
// keys in the key file "settings.ini". Every write replaces its file
// atomically, through symbolic links; only the instance holding the folder's
// lock writes.
class FilePreferences : public platform::Preferences {
public:
    explicit FilePreferences(std::string folder);

    platform::ReadOutcome readData(const std::string& key) override;
    platform::WriteOutcome setData(const std::string& key, const std::string& bytes) override;
    std::optional<std::string> stringForKey(const std::string& key) override;
    bool setString(const std::string& key, const std::string& value) override;
    std::optional<std::string> keepAside(const std::string& key) override;
    std::optional<std::string> writeBlocked() override;
    // Data keys only: each has a file of its own to watch.
    void watch(const std::string& key, std::function<void()> changed) override;

    const std::string& folder() const { return folder_; }
    // The file that holds a data key.
    std::string dataPath(const std::string& key) const;

    // Temporary files a crash left behind are this old before they go.
    static constexpr int kStaleSeconds = 60;

private:
    bool ensureFolder(std::string& error);
    // Takes the folder's lock; why not when another instance holds it.
    std::optional<std::string> claim();
    std::string settingsPath() const;
    std::optional<std::string> keepCopy(const std::string& key, const std::string& bytes);
    // What was last read from or written to the key's file, to tell others' changes.
    void remember(const std::string& key, const platform::ReadOutcome& read);

    std::string folder_;
    StoreLock lock_;
    std::map<std::string, std::string> known_;  // key -> fingerprint
    std::map<std::string, std::unique_ptr<FileWatch>> watches_;
};

// The default folder: g_get_user_config_dir()/vantarel.
std::string defaultPreferencesFolder();

}  // namespace vantarel::gtk
