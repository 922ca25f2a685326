#include "desktop_sandbox.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace backend_test {
namespace {

// Each stand-in application is a link to this logger: it writes its
// environment and arguments under the name it was started as.
constexpr const char* kLogger = R"sh(#!/bin/sh
out="$(dirname "$0")/../logs/$(basename "$0")"
env -0 > "$out.env"
printf '%s\n' "$@" > "$out.part" && mv "$out.part" "$out.args"
)sh";

struct StandIn {
    const char* file;   // entry id
    const char* name;
    const char* program;  // its link to the logger; empty: one that is not installed
    const char* field;    // how it takes its arguments
    const char* extra;    // more keys
};

const StandIn kStandIns[] = {
    {"vantarel-test-viewer", "Test Viewer", "viewer", "%f", "MimeType=inode/directory;\n"},
    {"vantarel-test-handler", "Test Handler", "handler", "%u", "MimeType=x-scheme-handler/vantarel-test;\n"},
    {"org.example.WebBrowsa", "Browsa", "browsa-bin", "%u", ""},
    {"org.example.Quill", "Quill Writer", "quillpad", "%f", ""},
    {"vantarel-test-hidden", "Hidden Tool", "hidden", "%f", "NoDisplay=true\n"},
    {"vantarel-test-missing", "Missing Tool", "", "%f", ""},
};

// The data and configuration folders GIO reads applications from, set before
// its first lookup (it keeps what it read), and a session bus of our own.
class Desktop : public ::testing::Environment {
public:
    static inline fs::path root;
    static inline GTestDBus* bus = nullptr;

    void SetUp() override {
        char* made = g_dir_make_tmp("vantarel-apps-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root = made;
        g_free(made);
        for (const char* folder : {"data/applications", "config", "system", "bin", "logs", "files"}) {
            fs::create_directories(root / folder);
        }
        // Content types still come from the system's database.
        if (fs::exists("/usr/share/mime")) fs::create_directory_symlink("/usr/share/mime", root / "system" / "mime");
        writeFile(root / "bin" / "logger", kLogger);
        fs::permissions(root / "bin" / "logger", fs::perms::owner_all);
        for (const auto& app : kStandIns) {
            const std::string program = *app.program ? app.program : "not-there";
            if (*app.program) fs::create_symlink(root / "bin" / "logger", root / "bin" / program);
            writeFile(root / "data" / "applications" / (std::string(app.file) + ".desktop"),
                      std::string("[Desktop Entry]\nType=Application\nName=") + app.name + "\nExec=" +
                          (root / "bin" / program).string() + " " + app.field + "\n" + app.extra);
        }
        writeFile(root / "config" / "mimeapps.list",
                  "[Default Applications]\n"
                  "x-scheme-handler/vantarel-test=vantarel-test-handler.desktop\n"
                  "inode/directory=vantarel-test-viewer.desktop\n");
        writeFile(root / "files" / "-n.txt", "a file whose name looks like an option\n");
        g_setenv("XDG_DATA_HOME", (root / "data").c_str(), TRUE);
        g_setenv("XDG_DATA_DIRS", (root / "system").c_str(), TRUE);
        g_setenv("XDG_CONFIG_HOME", (root / "config").c_str(), TRUE);
        g_setenv("XDG_CONFIG_DIRS", (root / "system").c_str(), TRUE);

        if (char* daemon = g_find_program_in_path("dbus-daemon")) {
            g_free(daemon);
            bus = g_test_dbus_new(G_TEST_DBUS_NONE);
            g_test_dbus_up(bus);
        }
    }
    void TearDown() override {
        // Stopped, not released: releasing waits for every user of the bus
        // connection to let go, and the notification test's application
        // keeps it until the process ends.
        if (bus) g_test_dbus_stop(bus);
        fs::remove_all(root);
    }
};

[[maybe_unused]] auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new Desktop);

}  // namespace

const fs::path& sandboxRoot() { return Desktop::root; }

GTestDBus* sandboxBus() { return Desktop::bus; }

}  // namespace backend_test

