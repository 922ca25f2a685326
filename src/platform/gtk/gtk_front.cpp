// The program as started from a terminal, a shortcut or the desktop. Asked
// only to --toggle or --show while a board runs, it forwards that over D-Bus
// with the desktop's focus token and ends, having loaded no toolkit: the
// shortcut path of desktops that bind a command. Everything else loads the
// board (GTK, WebKit) as a module and runs it in this same process.
#include <dlfcn.h>
#include <gio/gio.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef VANTAREL_BOARD_FROM_BINDIR
#define VANTAREL_BOARD_FROM_BINDIR "../lib/vantarel"
#endif

namespace {

constexpr const char* kAppId = "org.vantarel.Vantarel";
constexpr const char* kObjectPath = "/org/vantarel/Vantarel";
constexpr const char* kModule = "vantarel-board.so";

// The desktop's permission to take the focus, under either name.
const char* activationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = g_getenv(name);
        if (token && *token && g_utf8_validate(token, -1, nullptr)) return token;
    }
    return nullptr;
}

// True when a running board took the action. Anything else (no session bus,
// nobody running, a board too old for the action) starts the board, which
// then forwards in the slower, usual way or becomes the running one.
bool forward(const char* action) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
    if (const char* token = activationToken()) {
        // GTK 3 reads the first and spends it on the window it presents next.
        g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id", g_variant_new_string(token));
        g_variant_builder_add(&platformData, "{sv}", "activation-token", g_variant_new_string(token));
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kAppId, kObjectPath, "org.freedesktop.Application", "ActivateAction",
        g_variant_new("(s@ava{sv})", action, g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                      &platformData),
        nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    g_object_unref(bus);
    return reply != nullptr;
}

// Beside the program in the build folder, else where it is installed.
std::string modulePath() {
    char* exe = g_file_read_link("/proc/self/exe", nullptr);
    std::string dir = exe ? std::string(exe) : std::string(".");
    g_free(exe);
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    const std::string beside = dir + kModule;
    if (g_file_test(beside.c_str(), G_FILE_TEST_EXISTS)) return beside;
    return dir + VANTAREL_BOARD_FROM_BINDIR "/" + kModule;
}

}  // namespace

int main(int argc, char** argv) {
    // Output (link titles) is UTF-8; GLib converts it to the terminal's charset.
    std::setlocale(LC_ALL, "");
    if (argc == 2 && (std::strcmp(argv[1], "--toggle") == 0 || std::strcmp(argv[1], "--show") == 0) &&
        forward(argv[1] + 2))
        return 0;
    const std::string path = modulePath();
    void* board = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!board) {
        std::fprintf(stderr, "vantarel: cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    using Main = int (*)(int, char**);
    auto run = reinterpret_cast<Main>(dlsym(board, "vantarel_board_main"));
    if (!run) {
        std::fprintf(stderr, "vantarel: %s has no board in it\n", path.c_str());
        return 1;
    }
    return run(argc, argv);
}
