/*
 * Stores data blobs and short strings on disk and tells a watcher when somebody else changes a
 * blob. A write first makes the folder, then takes its lock, and only then touches a file; reading
 * needs neither. Data reads through readData and successful data writes leave a fingerprint
 * behind. It serves two checks: whether a watched file really changed, and whether the library
 * about to be replaced holds something other than what was last read or written here. The worker
 * thread shares the fingerprints of the second check, so a mutex guards them; the others stay on
 * the main thread.
 */
#include "platform/gtk/gtk_preferences.h"

#include <glib.h>
#include <sys/types.h>

#include <cerrno>
#include <functional>

#include "library/store.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_atomic_write.h"
#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_kept_copies.h"

namespace vantarel::gtk {
namespace {

using platform::ReadOutcome;

constexpr const char* kSettingsGroup = "settings";
constexpr const char* kLibraryFile = "library.json";
constexpr const char* kSettingsFile = "settings.ini";
constexpr const char* kDataSuffix = ".data";

// Keys may hold any text; file names and key-file keys may not. Everything but
// letters, digits, '_' and '-' is written as %XX.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 127 still give hex indexes from 0 to 15.
    for (unsigned char c : key) {
        if (g_ascii_isalnum(c) || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // A '.' is 0x2E, so 2 and 14 pick '2' and 'E' and "a.b" becomes "a%2Eb". '%' is
            // escaped as well, which keeps two different keys from getting the same name.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// No other key can land on the library or settings file: its dots are escaped and its name ends in
// ".data".
std::string fileName(const std::string& key) {
    return key == kLibraryKey ? kLibraryFile : escapeKey(key) + kDataSuffix;
}

constexpr const char* kOutsideEdit = ".outside-edit-";
constexpr const char* kBeforeReplace = ".before-replace-";
constexpr const char* kUnreadable = ".unreadable-";

const char* asideKind(platform::Aside why) {
    return why == platform::Aside::BeforeReplace ? kBeforeReplace : kUnreadable;
}

// The names whose temporary files a crash may have left in the folder.
bool ourFile(const std::string& name) {
    return name == kLibraryFile || name == kSettingsFile || name.ends_with(kDataSuffix);
}

std::string folderOf(const std::string& path) { return takeString(g_path_get_dirname(path.c_str())); }

std::string suffixOf(const std::string& key) { return key == kLibraryKey ? ".json" : kDataSuffix; }

// The file name without its suffix: what copies of it are named after.
std::string stemOf(const std::string& key) {
    const std::string name = fileName(key);
    // "library.json" loses five characters and gives "library"; key "a.b" gives "a%2Eb". This
    // relies on fileName ending in exactly what suffixOf returns.
    return name.substr(0, name.size() - suffixOf(key).size());
}

}  // namespace

std::string defaultPreferencesFolder() {
    return takeString(g_build_filename(g_get_user_config_dir(), "vantarel", nullptr));
}

// folder_ is declared before lock_, so it is filled by the time the lock reads it. The pool's
// single thread is what keeps background writes in order. A claim that fails here is dropped,
// because each write claims again.
FilePreferences::FilePreferences(std::string folder, std::string lockFolder)
    : folder_(std::move(folder)),
      lock_(folder_, std::move(lockFolder)),
      writer_(g_thread_pool_new(runWrite, nullptr, 1, FALSE, nullptr)),
      self_(std::make_shared<FilePreferences*>(this)) {
    (void)claim();
}

// Not immediate, but waiting: queued writes still run, and their plain pointer to this object
// stays valid until the last one ends.
FilePreferences::~FilePreferences() { g_thread_pool_free(writer_, FALSE, TRUE); }

std::string FilePreferences::dataPath(const std::string& key) const {
    return folder_ + "/" + fileName(key);
}

std::string FilePreferences::settingsPath() const { return folder_ + "/" + kSettingsFile; }

bool FilePreferences::ensureFolder(std::string& error) {
    if (g_mkdir_with_parents(folder_.c_str(), 0700) == 0) return true;
    error = "Could not make the folder " + folder_ + ": " + g_strerror(errno);
    return false;
}

// A missing folder counts as not blocked, and no lock is taken then. Writers must therefore call
// ensureFolder first, or they would go on without the lock.
std::optional<std::string> FilePreferences::claim() {
    if (lock_.held() || !g_file_test(folder_.c_str(), G_FILE_TEST_IS_DIR)) return std::nullopt;
    auto blocked = lock_.claim();
    if (lock_.held()) {
        // Only once the folder is ours: another instance's files are not.
        removeStaleTemporaries(folder_, ourFile, kStaleSeconds);
        const std::string library = dataPath(kLibraryKey);
        const auto target = resolveLinks(library);
        // When the library is a link to elsewhere, that folder is swept too, but only for
        // temporaries of the target's own name, since other files there are not ours.
        if (target && folderOf(*target) != folder_) {
            const std::string name = takeString(g_path_get_basename(target->c_str()));
            removeStaleTemporaries(
                folderOf(*target), [&](const std::string& forName) { return forName == name; },
                kStaleSeconds);
        }
    }
    return blocked;
}

std::optional<std::string> FilePreferences::writeBlocked() { return claim(); }

// Sets what later changes are measured against. A read that was not Ok leaves an empty fingerprint
// for the replace check, so no earlier content counts as read any more.
void FilePreferences::remember(const std::string& key, const ReadOutcome& read) {
    known_[key] = readFingerprint(read);
    // The identity belongs to an earlier write of ours; left in place, it could make settled skip
    // a file it should read.
    ownFile_.erase(key);
    std::lock_guard<std::mutex> hold(replaceableMutex_);
    replaceable_[key].read = read.state == ReadOutcome::State::Ok ? known_[key] : "";
}

// Runs on the worker for background writes and on the caller's thread for setData, so it touches
// only replaceable_, under its mutex, and leaves known_ to its callers.
platform::WriteOutcome FilePreferences::write(const std::string& key, const std::string& bytes) {
    // Other keys hold only what this program writes.
    if (key != kLibraryKey) return writeAtomically(dataPath(key), bytes);
    const ReplaceCheck check{
        [this, &key](const ReadOutcome& found) {
            if (found.state != ReadOutcome::State::Ok) return false;
            const std::string print = contentFingerprint(found.bytes);
            std::lock_guard<std::mutex> hold(replaceableMutex_);
            const Replaceable& known = replaceable_[key];
            // If A was read and another program then saved B, writing C finds B, which matches
            // neither print, so B may not be dropped unkept. The written print covers a second
            // queued write that finds what the first one left.
            return print == known.read || print == known.written;
        },
        [&key](const std::string& folder, int attempt) {
            return keptName(folder + "/" + stemOf(key), kOutsideEdit, suffixOf(key), attempt);
        }};
    auto out = writeAtomically(dataPath(key), bytes, &check);
    if (out.ok) {
        std::lock_guard<std::mutex> hold(replaceableMutex_);
        // The read print is cleared because that content has just been replaced; if it turns up
        // again, somebody else put it there.
        replaceable_[key] = {"", contentFingerprint(bytes)};
    }
    return out;
}

ReadOutcome FilePreferences::readData(const std::string& key) {
    auto read = readRegularFile(dataPath(key), fileName(key));
    remember(key, read);
    return read;
}

platform::WriteOutcome FilePreferences::setData(const std::string& key, const std::string& bytes) {
    platform::WriteOutcome out;
    if (!ensureFolder(out.error)) return out;
    if (auto blocked = claim()) {
        out.error = *blocked;
        return out;
    }
    out = write(key, bytes);
    // When the watch reports this write, settled finds the same fingerprint and stays quiet.
    if (out.ok) remember(key, {ReadOutcome::State::Ok, bytes, ""});
    return out;
}

// Reads the file anew on every call. A missing or malformed file and an absent key all give
// nullopt.
std::optional<std::string> FilePreferences::stringForKey(const std::string& key) {
    const auto read = readRegularFile(settingsPath(), kSettingsFile);
    if (read.state != ReadOutcome::State::Ok) return std::nullopt;
    GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), read.bytes.data(), read.bytes.size(),
                                   G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
        return std::nullopt;
    }
    char* text = g_key_file_get_string(file.get(), kSettingsGroup, escapeKey(key).c_str(), nullptr);
    if (!text) return std::nullopt;
    return takeString(text);
}

bool FilePreferences::setString(const std::string& key, const std::string& value) {
    std::string error;
    if (!ensureFolder(error) || claim()) return false;
    const auto read = readRegularFile(settingsPath(), kSettingsFile);
    GKeyFilePtr file(g_key_file_new());
    // A settings file that is there but cannot be read is not overwritten.
    if (read.state == ReadOutcome::State::Unreadable) return false;
    if (read.state == ReadOutcome::State::Ok &&
        !g_key_file_load_from_data(file.get(), read.bytes.data(), read.bytes.size(),
                                   G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
        return false;
    }
    // The whole file was loaded first, so other keys and comments survive the rewrite; with no
    // file yet, this starts from an empty one.
    g_key_file_set_string(file.get(), kSettingsGroup, escapeKey(key).c_str(), value.c_str());
    gsize length = 0;
    const std::string text = takeString(g_key_file_to_data(file.get(), &length, nullptr));
    return writeAtomically(settingsPath(), text).ok;
}

// Returns the path of the copy for a data file, but the name of a new settings key for a string
// value, which is looked up only when no data file exists.
std::optional<std::string> FilePreferences::keepAside(const std::string& key, platform::Aside why) {
    const std::string path = dataPath(key);
    off_t size = 0;
    const auto read = readRegularFile(path, fileName(key), &size);
    if (read.state == ReadOutcome::State::Ok) {
        // Changed while being read: this copy would be neither version.
        if (read.bytes.size() != static_cast<size_t>(size)) return std::nullopt;
        return keepCopy(key, read.bytes, why);
    }
    // Something that is no file at all stays where it is.
    if (read.state == ReadOutcome::State::Unreadable) return std::nullopt;
    if (auto value = stringForKey(key)) {
        const std::string asideKey = keptName(key, asideKind(why), "", 1);
        if (setString(asideKey, *value)) return asideKey;
    }
    return std::nullopt;
}

// Tries up to 99 names, moving on only when a name is taken; another failure would repeat, so it
// ends the loop. Old copies are pruned only after the new one is written, so a failed copy costs
// none of them. Unreadable files' copies are not pruned.
std::optional<std::string> FilePreferences::keepCopy(const std::string& key,
                                                     const std::string& bytes,
                                                     platform::Aside why) {
    const bool replacing = why == platform::Aside::BeforeReplace;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string copy =
            keptName(folder_ + "/" + stemOf(key), asideKind(why), suffixOf(key), attempt);
        bool taken = false;
        if (createDurably(copy, bytes, fileName(key), &taken)) {
            if (replacing) {
                pruneKept(folder_, stemOf(key) + kBeforeReplace, suffixOf(key), kKeptBeforeReplace);
            }
            return copy;
        }
        if (!taken) return std::nullopt;
    }
    return std::nullopt;
}

void FilePreferences::watch(const std::string& key, std::function<void()> changed) {
    const std::string path = dataPath(key);
    // Without a starting fingerprint, the first event would look like a change even if the content
    // were the same.
    if (!known_.count(key)) remember(key, readRegularFile(path, fileName(key)));
    // One watcher per key: the old watch goes before its callback is replaced and a new watch is
    // made.
    watches_.erase(key);
    watchers_[key] = std::move(changed);
    watches_[key] = std::make_unique<FileWatch>(path, [this, key] { settled(key); });
}

void FilePreferences::settled(const std::string& key) {
    // Read now, the file may be the one our running write replaces.
    if (writing_[key] > 0) {
        // deliver calls settled again for this key once its last pending write has been told.
        settleLater_.insert(key);
        return;
    }
    // Our last write, untouched since: nothing to read (a big library takes long).
    const auto own = ownFile_.find(key);
    if (own != ownFile_.end() && fileIdentity(dataPath(key)) == own->second) return;
    // Our own writes leave what we wrote there: only others' changes count.
    const std::string before = known_[key];
    remember(key, readRegularFile(dataPath(key), fileName(key)));
    if (known_[key] != before) {
        if (auto watcher = watchers_.find(key); watcher != watchers_.end()) watcher->second();
    }
}

}  // namespace vantarel::gtk
