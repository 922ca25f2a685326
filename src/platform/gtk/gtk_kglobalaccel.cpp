/*
 * Keeps one command bound to a global shortcut in Plasma by pairing a desktop entry on disk with a
 * registration made over D-Bus. Writing puts the entry down first, then registers the action, sets
 * its key and compares the answer with what was asked; removing goes the other way, unregistering
 * before the file is deleted. Reading joins that entry and its keys with the keys of the other
 * components. No state is held between calls: the entry file and the service hold it, and each
 * operation gets the session bus anew and blocks until it is answered.
 */
#include "platform/gtk/gtk_kglobalaccel.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"

// Plasma runs a command on a global shortcut through a "service" component of
// its shortcut service: a desktop entry in $XDG_DATA_HOME/kglobalaccel/ named
// like the component, whose _launch action runs the entry's Exec. It lives on
// in kglobalshortcutsrc, runs while Vantarel is not running, and the user sees
// and changes it in System Settings → Shortcuts. A component of our own fed
// through doRegister alone would only send signals to a program listening.
namespace vantarel::gtk {
namespace {

constexpr const char* kService = "org.kde.kglobalaccel";
constexpr const char* kPath = "/kglobalaccel";
constexpr const char* kInterface = "org.kde.KGlobalAccel";
// Serves at once as the entry's file name, the first part of the action id and the id that write()
// returns, so these cannot drift apart. With another value, an entry already on disk would no
// longer be found here.
constexpr const char* kComponent = "vantarel-toggle.desktop";
constexpr const char* kAction = "_launch";
constexpr const char* kName = "Show or hide Vantarel";
// Applies to each call by itself: read() makes one call per component, so a service that hangs can
// hold the caller for several of these in a row.
constexpr int kTimeoutMs = 5000;

std::string entryPath() {
    return std::string(g_get_user_data_dir()) + "/kglobalaccel/" + kComponent;
}

// Gives a new floating variant each time, which the "(@as)" tuple built around it takes over. It
// must therefore not be kept or shared between two calls. The closing nullptr is what ends the
// array, as the length is given as -1.
GVariant* actionId() {
    const gchar* parts[] = {kComponent, kAction, "Vantarel", kName, nullptr};
    return g_variant_new_strv(parts, -1);
}

GObjectPtr<GDBusConnection> sessionBus() {
    return GObjectPtr<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

// The reply, or nothing with `error` set to the service's words.
GVariantPtr call(GDBusConnection* bus, const char* path, const char* interface,
                 const char* method, GVariant* arguments, const char* replyType,
                 std::string* error = nullptr) {
    GError* failure = nullptr;
    // A floating `arguments` is consumed here, so callers never free it. Without auto-start, a
    // service that is not running makes the call fail instead of being launched by it. A null
    // `replyType` accepts a reply of any type; otherwise a reply of another type counts as a
    // failure.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kService, path, interface, method, arguments,
        replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kTimeoutMs, nullptr, &failure);
    if (!reply) {
        GErrorPtr owned(failure);
        if (error) *error = failure ? failure->message : "no answer";
    }
    return GVariantPtr(reply);
}

// Keys travel as signed 32-bit numbers but are kept as unsigned decimal text, so -1 becomes
// "4294967295"; write() casts back the same way. Zero stands for no key and is dropped: {0, 65}
// gives {"65"}, and {0} gives an empty list.
std::vector<std::string> keysOf(GVariant* ints) {
    std::vector<std::string> keys;
    GVariantIter iter;
    g_variant_iter_init(&iter, ints);
    gint32 key = 0;
    while (g_variant_iter_next(&iter, "i", &key))
        if (key) keys.push_back(std::to_string(static_cast<std::uint32_t>(key)));
    return keys;
}

std::string entryCommand() {
    GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), entryPath().c_str(), G_KEY_FILE_NONE, nullptr))
        return {};
    return takeString(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
}

}  // namespace

bool KGlobalAccelShortcuts::available() {
    auto bus = sessionBus();
    if (!bus) return false;
    GVariantPtr owner(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr));
    // Stays FALSE when the bus gives no reply, so a failed question counts as the service being
    // absent.
    gboolean has = FALSE;
    if (owner) g_variant_get(owner.get(), "(b)", &has);
    return has;
}

std::optional<platform::DesktopBindings> KGlobalAccelShortcuts::read() {
    auto bus = sessionBus();
    if (!bus) return std::nullopt;
    GVariantPtr components = call(bus.get(), kPath, kInterface, "allComponents", nullptr, "(ao)");
    if (!components) return std::nullopt;
    platform::DesktopBindings bindings;
    // The entry file alone decides whether the shortcut is listed. If the service then does not
    // tell its keys, it is still listed, with its command and no bindings.
    if (g_file_test(entryPath().c_str(), G_FILE_TEST_EXISTS)) {
        platform::CustomKeybinding ours{kComponent, kName, entryCommand(), {}};
        if (GVariantPtr keys = call(bus.get(), kPath, kInterface, "shortcut",
                                    g_variant_new("(@as)", actionId()), "(ai)")) {
            GVariantPtr list(g_variant_get_child_value(keys.get(), 0));
            ours.bindings = keysOf(list.get());
        }
        bindings.custom.push_back(std::move(ours));
    }
    GVariantPtr paths(g_variant_get_child_value(components.get(), 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, paths.get());
    const gchar* path = nullptr;
    while (g_variant_iter_next(&iter, "&o", &path)) {
        GVariantPtr infos = call(bus.get(), path, "org.kde.kglobalaccel.Component",
                                 "allShortcutInfos", nullptr, "(a(ssssssaiai))");
        if (!infos) continue;
        GVariantPtr list(g_variant_get_child_value(infos.get(), 0));
        for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
            const gchar *component = nullptr, *componentName = nullptr, *actionName = nullptr;
            // The strings are borrowed from `list` and must not outlive it, while "@ai" hands over
            // a reference of its own, which `owned` releases. The nullptr places skip fields that
            // are not needed.
            GVariant* keys = nullptr;
            // (action, its name, component, its name, context, its name, keys, defaults)
            g_variant_get_child(list.get(), i, "(&s&s&s&s&s&s@aiai)", nullptr, &actionName,
                                &component, &componentName, nullptr, nullptr, &keys, nullptr);
            GVariantPtr owned(keys);
            // Already listed under `custom`; here its own keys would appear as taken by somebody
            // else.
            if (std::string(component) == kComponent) continue;
            for (const auto& key : keysOf(keys))
                bindings.fixed.push_back({key, std::string(componentName) + ": " + actionName});
        }
    }
    return bindings;
}

platform::DesktopKeybindings::WriteOutcome KGlobalAccelShortcuts::write(
    const platform::CustomKeybinding& binding) {
    auto bus = sessionBus();
    if (!bus) return {"", "There is no session bus to reach Plasma’s shortcut service."};
    const std::string path = entryPath();
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    g_mkdir_with_parents(folder.get(), 0700);
    // kglobalaccel splits Exec at spaces and runs it without a shell.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + binding.name +
                              "\nExec=" + binding.command + "\nNoDisplay=true\n";
    GError* failure = nullptr;
    if (!g_file_set_contents(path.c_str(), entry.c_str(), -1, &failure)) {
        GErrorPtr owned(failure);
        return {"", std::string("The shortcut’s entry could not be written: ") + failure->message};
    }
    std::string error;
    // Only the first binding is sent, and it must be decimal text as keysOf() writes it, since
    // std::stoul throws on anything that does not start with a number. No binding sends 0, which
    // clears the key.
    const std::uint32_t key =
        binding.bindings.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(binding.bindings[0]));
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("ai"));
    g_variant_builder_add(&keys, "i", static_cast<gint32>(key));
    constexpr guint32 kSetPresentNoAutoloading = 0x2 | 0x4;
    GVariantPtr set;
    // The action is registered before a key is set on it. Building the setShortcut arguments uses
    // up `keys`; when registering fails that never happens, so the builder has to be cleared by
    // hand.
    if (call(bus.get(), kPath, kInterface, "doRegister", g_variant_new("(@as)", actionId()),
             nullptr, &error))
        set = call(bus.get(), kPath, kInterface, "setShortcut",
                   g_variant_new("(@asaiu)", actionId(), &keys, kSetPresentNoAutoloading), "(ai)",
                   &error);
    else
        g_variant_builder_clear(&keys);
    if (!set) return {"", "Plasma’s shortcut service did not answer: " + error};
    GVariantPtr list(g_variant_get_child_value(set.get(), 0));
    // The reply holds the keys now in force, which may differ from those asked for. Asking for
    // "65" and getting {0} back compares {} with {"65"}, so entry and registration are withdrawn.
    // Asking for no key and getting {0} compares equal and succeeds.
    if (keysOf(list.get()) != binding.bindings) {
        remove(kComponent);
        return {"", "Plasma’s shortcut service did not take the keys: another shortcut holds them."};
    }
    return {kComponent, ""};
}

// Unregisters first, so when the service does not answer the entry stays and the removal can be
// tried again. A file that is already gone counts as removed; only one that still exists after the
// unlink is an error.
std::string KGlobalAccelShortcuts::remove(const std::string& id) {
    auto bus = sessionBus();
    if (!bus) return "There is no session bus to reach Plasma’s shortcut service.";
    std::string error;
    GVariantPtr done = call(bus.get(), kPath, kInterface, "unregister",
                            g_variant_new("(ss)", id.c_str(), kAction), "(b)", &error);
    if (!done) return "Plasma’s shortcut service did not answer: " + error;
    if (g_unlink(entryPath().c_str()) != 0 && g_file_test(entryPath().c_str(), G_FILE_TEST_EXISTS))
        return "The shortcut’s entry could not be removed.";
    return {};
}

}  // namespace vantarel::gtk
