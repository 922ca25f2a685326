#include "platform/gtk/gtk_preferences.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

#include "library/store.h"
#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

constexpr const char* kSettingsGroup = "settings";

// Keys may hold any text; file names and key-file keys may not. Everything but
// letters, digits, '_' and '-' is written as %XX.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (g_ascii_isalnum(c) || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string timestamp() {
    GDateTime* now = g_date_time_new_now_local();
    std::string text = takeString(g_date_time_format(now, "%Y%m%d-%H%M%S"));
    g_date_time_unref(now);
    return text;
}

// Copies `from` to a new file `stem[-N]suffix`; never replaces an existing one.
// A file that cannot be read is moved instead, which needs no read access.
std::optional<std::string> copyAside(const std::string& from, const std::string& stem,
                                     const std::string& suffix) {
    GObjectPtr<GFile> source(g_file_new_for_path(from.c_str()));
    for (int attempt = 1; attempt < 100; ++attempt) {
        std::string target = stem;
        if (attempt > 1) {
            target += '-';
            target += std::to_string(attempt);
        }
        target += suffix;
        GObjectPtr<GFile> destination(g_file_new_for_path(target.c_str()));
        GError* error = nullptr;
        if (g_file_copy(source.get(), destination.get(), G_FILE_COPY_NONE, nullptr, nullptr,
                        nullptr, &error)) {
            return target;
        }
        GErrorPtr owned(error);
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS)) continue;
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED) &&
            !g_file_test(target.c_str(), G_FILE_TEST_EXISTS) &&
            g_rename(from.c_str(), target.c_str()) == 0) {
            return target;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string defaultPreferencesFolder() {
    return takeString(g_build_filename(g_get_user_config_dir(), "vantarel", nullptr));
}

FilePreferences::FilePreferences(std::string folder) : folder_(std::move(folder)) {}

std::string FilePreferences::dataPath(const std::string& key) const {
    const std::string name = key == kLibraryKey ? "library.json" : escapeKey(key) + ".data";
    return folder_ + "/" + name;
}

std::string FilePreferences::settingsPath() const { return folder_ + "/settings.ini"; }

bool FilePreferences::ensureFolder() {
    return g_mkdir_with_parents(folder_.c_str(), 0700) == 0;
}

std::optional<std::string> FilePreferences::dataForKey(const std::string& key) {
    char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(dataPath(key).c_str(), &contents, &length, nullptr)) {
        return std::nullopt;
    }
    std::string bytes(contents, length);
    g_free(contents);
    return bytes;
}

bool FilePreferences::setData(const std::string& key, const std::string& bytes) {
    if (!ensureFolder()) return false;
    // Temporary file, fsync, rename: a crash leaves the old file or the new one.
    return g_file_set_contents(dataPath(key).c_str(), bytes.data(),
                               static_cast<gssize>(bytes.size()), nullptr);
}

std::optional<std::string> FilePreferences::stringForKey(const std::string& key) {
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> value;
    if (g_key_file_load_from_file(file, settingsPath().c_str(), G_KEY_FILE_KEEP_COMMENTS,
                                  nullptr)) {
        if (char* text =
                g_key_file_get_string(file, kSettingsGroup, escapeKey(key).c_str(), nullptr)) {
            value = takeString(text);
        }
    }
    g_key_file_free(file);
    return value;
}

bool FilePreferences::setString(const std::string& key, const std::string& value) {
    if (!ensureFolder()) return false;
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    const std::string path = settingsPath();
    bool ok = g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error);
    if (!ok && g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) ok = true;
    if (error) g_error_free(error);
    // A settings file that exists but cannot be read is not overwritten.
    if (ok) {
        g_key_file_set_string(file, kSettingsGroup, escapeKey(key).c_str(), value.c_str());
        ok = g_key_file_save_to_file(file, path.c_str(), nullptr);
    }
    g_key_file_free(file);
    return ok;
}

std::optional<std::string> FilePreferences::keepAside(const std::string& key) {
    const std::string path = dataPath(key);
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        const std::string suffix = key == kLibraryKey ? ".json" : ".data";
        const std::string stem = path.substr(0, path.size() - suffix.size()) + ".unreadable-" +
                                 timestamp();
        return copyAside(path, stem, suffix);
    }
    if (auto value = stringForKey(key)) {
        const std::string asideKey = key + ".unreadable-" + timestamp();
        if (setString(asideKey, *value)) return asideKey;
    }
    return std::nullopt;
}

}  // namespace vantarel::gtk

