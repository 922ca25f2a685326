// Launch at login through an XDG autostart entry.
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/shell/desktop_exec.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/shell.h"

namespace vantarel::gtkshell {

namespace {

// Keeps launch at login as one desktop entry, named after appId, in the autostart folder of the
// user's configuration directory. The object remembers nothing about the registration: reading the
// status, registering and unregistering each work out the path again and go to the file. An entry
// counts as ours when the program in its Exec line equals executable_, which both the status and
// the removal test. Launch arguments are held in memory and reach the file at the next
// registerItem().
constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

// Read on every call rather than through g_get_user_config_dir(), which caches
// its answer for the life of the process.
std::string configDir() {
    // An unset, empty or relative value falls through to GLib's answer; /tmp/cfg puts the entry in
    // /tmp/cfg/autostart.
    const char* fromEnv = g_getenv("XDG_CONFIG_HOME");
    if (fromEnv && g_path_is_absolute(fromEnv)) return fromEnv;
    return g_get_user_config_dir();
}

class AutostartEntry final : public platform::LoginItem {
public:
    AutostartEntry(std::string appId, std::string executablePath)
        : appId_(std::move(appId)), executable_(std::move(executablePath)) {}

    bool isSupported() override { return true; }

    platform::LoginItemStatus status() override {
        GKeyFilePtr file = load();
        if (!file || !startsUs(file.get())) return platform::LoginItemStatus::NotRegistered;
        // Either key switches an entry off while its file stays in place, so finding the file is
        // not enough. The fallbacks make an entry that has neither key count as on.
        if (readBool(file.get(), G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) ||
            !readBool(file.get(), "X-GNOME-Autostart-enabled", true))
            return platform::LoginItemStatus::NotRegistered;
        GCharPtr type(g_key_file_get_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr));
        if (!type || std::string(type.get()) != G_KEY_FILE_DESKTOP_TYPE_APPLICATION)
            return platform::LoginItemStatus::NotRegistered;
        return platform::LoginItemStatus::Enabled;
    }

    bool registerItem() override {
        const std::string dir = folder();
        // An existing folder counts as success; the mode applies only to folders created here.
        if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
            std::fprintf(stderr, "vantarel: cannot create %s: %s\n", dir.c_str(), g_strerror(errno));
            return false;
        }
        // Built from nothing rather than from the file on disk, so a Hidden key left there does
        // not survive and registering turns the entry on again.
        GKeyFilePtr file(g_key_file_new());
        g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE,
                              G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
        g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, "Vantarel");
        // Each argument is quoted by itself, which leaves the joining spaces as the only
        // separators: /opt/my app/run with --hidden becomes "/opt/my app/run" --hidden.
        std::string exec = quoteExecArgument(executable_);
        for (const auto& argument : arguments_) exec += " " + quoteExecArgument(argument);
        g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, exec.c_str());
        g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_ICON, appId_.c_str());
        g_key_file_set_boolean(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
        g_key_file_set_boolean(file.get(), kGroup, "X-GNOME-Autostart-enabled", TRUE);

        gsize length = 0;
        GCharPtr data(g_key_file_to_data(file.get(), &length, nullptr));
        GError* error = nullptr;
        // Written to a temporary file and renamed over the old one.
        if (!g_file_set_contents(path().c_str(), data.get(), static_cast<gssize>(length), &error)) {
            // Takes over the error so that it is freed on return, after its message has been
            // printed.
            GErrorPtr owned(error);
            std::fprintf(stderr, "vantarel: cannot write the autostart entry: %s\n", error->message);
            return false;
        }
        return true;
    }

    void setLaunchArguments(std::vector<std::string> arguments) override {
        arguments_ = std::move(arguments);
    }

    bool unregisterItem() override {
        const std::string file = path();
        // No entry means there is nothing to undo, so unregistering twice succeeds both times.
        if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) return true;
        // Someone else's entry under our name is left alone.
        GKeyFilePtr entry = load();
        // A file that does not parse ends here too, since nothing shows that it is ours.
        if (!entry || !startsUs(entry.get())) return false;
        if (g_unlink(file.c_str()) != 0) {
            std::fprintf(stderr, "vantarel: cannot remove %s: %s\n", file.c_str(), g_strerror(errno));
            return false;
        }
        return true;
    }

private:
    std::string folder() const {
        GCharPtr dir(g_build_filename(configDir().c_str(), "autostart", nullptr));
        return dir.get();
    }

    std::string path() const {
        const std::string name = appId_ + ".desktop";
        GCharPtr file(g_build_filename(folder().c_str(), name.c_str(), nullptr));
        return file.get();
    }

    // Gives null alike for a file that is absent, unreadable or malformed; callers do not tell
    // these apart.
    GKeyFilePtr load() const {
        GKeyFilePtr file(g_key_file_new());
        if (!g_key_file_load_from_file(file.get(), path().c_str(), G_KEY_FILE_NONE, nullptr))
            return nullptr;
        return file;
    }

    // Compares the program only, as plain text: an entry with other arguments is still ours, one
    // that names the program by another path is not.
    bool startsUs(GKeyFile* file) const {
        GCharPtr exec(g_key_file_get_string(file, kGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
        if (!exec) return false;
        auto program = execProgram(exec.get());
        return program && *program == executable_;
    }

    static bool readBool(GKeyFile* file, const char* key, bool fallback) {
        GError* error = nullptr;
        // A failed read also returns FALSE, so only the error tells a missing or malformed value
        // from a real false.
        const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
        if (error) {
            g_error_free(error);
            return fallback;
        }
        return value;
    }

    std::string appId_;
    std::string executable_;
    std::vector<std::string> arguments_;
};

}  // namespace

std::unique_ptr<platform::LoginItem> makeLoginItem(const std::string& appId,
                                                   const std::string& executablePath) {
    // The entry must name the program absolutely: autostart runs it from $HOME.
    GCharPtr absolute(g_canonicalize_filename(executablePath.c_str(), nullptr));
    // A relative path is resolved against the current directory at this moment: ./run started in
    // /opt/app becomes /opt/app/run. The result is both written to Exec and compared in
    // startsUs(), so the two agree.
    return std::make_unique<AutostartEntry>(appId, absolute.get());
}

}  // namespace vantarel::gtkshell
