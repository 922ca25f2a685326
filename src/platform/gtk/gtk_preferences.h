#pragma once
#include <glib.h>
#include <sys/types.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/gtk/gtk_file_fingerprint.h"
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
    // `lockFolder` holds the machine's lock (see StoreLock).
    explicit FilePreferences(std::string folder, std::string lockFolder = defaultLockFolder());
    ~FilePreferences() override;  // waits for the writes asked for
    FilePreferences(const FilePreferences&) = delete;
    FilePreferences& operator=(const FilePreferences&) = delete;

    platform::ReadOutcome readData(const std::string& key) override;
    platform::WriteOutcome setData(const std::string& key, const std::string& bytes) override;
    // One worker thread writes, in the order asked (gtk_preferences_writes.cpp).
    void setDataInBackground(const std::string& key, std::function<platform::Encoded()> encode,
                             std::function<void(const platform::WriteOutcome&)> done) override;
    void waitForWrites() override;
    std::optional<std::string> stringForKey(const std::string& key) override;
    bool setString(const std::string& key, const std::string& value) override;
    std::optional<std::string> keepAside(const std::string& key, platform::Aside why) override;
    std::optional<std::string> writeBlocked() override;
    // Data keys only: each has a file of its own to watch.
    void watch(const std::string& key, std::function<void()> changed) override;

    const std::string& folder() const { return folder_; }
    // The file that holds a data key.
    std::string dataPath(const std::string& key) const;

    // Temporary files a crash left behind are this old before they go.
    static constexpr int kStaleSeconds = 60;
    // Copies kept before a replace: the newest this many stay.
    static constexpr int kKeptBeforeReplace = 5;

private:
    bool ensureFolder(std::string& error);
    // Takes the folder's lock; why not when another instance holds it.
    std::optional<std::string> claim();
    std::string settingsPath() const;
    std::optional<std::string> keepCopy(const std::string& key, const std::string& bytes,
                                        platform::Aside why);
    // Writes as writeAtomically does; the library only over what this object knows.
    platform::WriteOutcome write(const std::string& key, const std::string& bytes);
    // What was last read from or written to the key's file, to tell others' changes.
    void remember(const std::string& key, const platform::ReadOutcome& read);
    // The watch saw the key's file change: tells the watcher unless the
    // change is ours. Waits while our own writes of it are under way.
    void settled(const std::string& key);
    struct Write;
    static void runWrite(gpointer write, gpointer);
    static gboolean deliver(gpointer write);

    std::string folder_;
    StoreLock lock_;
    std::map<std::string, std::string> known_;  // key -> fingerprint

    // What a write may drop without keeping it: the fingerprints of what was
    // last read from the key's file and last written to it. The writer
    // thread looks, the main thread tells what it read.
    struct Replaceable {
        std::string read;
        std::string written;
    };
    std::mutex replaceableMutex_;
    std::map<std::string, Replaceable> replaceable_;
    std::map<std::string, std::unique_ptr<FileWatch>> watches_;
    std::map<std::string, std::function<void()>> watchers_;

    std::map<std::string, FileIdentity> ownFile_;  // key -> the file as we last wrote it
    // Main thread only: writes asked for and not yet told, per key, and the
    // keys whose watch spoke meanwhile.
    std::map<std::string, int> writing_;
    std::set<std::string> settleLater_;
    GThreadPool* writer_;
    std::mutex queuedMutex_;
    std::condition_variable allWritten_;
    int queued_ = 0;  // writes not yet on disk, across threads
    // Outcomes that come back after this object is gone are dropped.
    std::shared_ptr<FilePreferences*> self_;
};

// The default folder: g_get_user_config_dir()/vantarel.
std::string defaultPreferencesFolder();

}  // namespace vantarel::gtk
