// The pages follow the desktop's light or dark preference. WebKit already
// maps GTK's prefer-dark setting and a dark theme (GTK_THEME=Name:dark, a
// "-dark" theme name) to the pages' prefers-color-scheme, live; the settings
// portal's color-scheme is carried over to the prefer-dark setting here.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include "shell.h"

namespace vantarel::gtkshell {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

// The portal's values.
enum Scheme : guint32 { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

struct Watcher {
    GDBusConnection* bus = nullptr;
    // GTK's own setting (its settings file, or whoever set it last but us):
    // what "no preference" means.
    gboolean ownPreferDark = FALSE;
    bool applying = false;
    bool oldPortal = false;  // has Read only
};

gboolean preferDarkNow() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), kPreferDark, &dark, nullptr);
    return dark;
}

void apply(Watcher& watcher, guint32 scheme) {
    const gboolean dark = scheme == PreferDark    ? TRUE
                          : scheme == PreferLight ? FALSE
                                                  : watcher.ownPreferDark;
    if (dark == preferDarkNow()) return;
    watcher.applying = true;
    g_object_set(gtk_settings_get_default(), kPreferDark, dark, nullptr);
    watcher.applying = false;
}

// The value as the portal sent it; older portals wrap it in one more variant.
void applyValue(Watcher& watcher, GVariant* value) {
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) apply(watcher, g_variant_get_uint32(inner));
    g_variant_unref(inner);
}

void onOwnSettingChanged(GObject*, GParamSpec*, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    if (!watcher->applying) watcher->ownPreferDark = preferDarkNow();
}

void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    if (g_str_equal(space, kNamespace) && g_str_equal(key, kKey))
        applyValue(*static_cast<Watcher*>(data), value);
    g_variant_unref(value);
}

void read(Watcher& watcher);

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        // ReadOne came with version 2 of the interface; Read is in every one.
        const bool unknown = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(error);
        if (unknown && !watcher->oldPortal) {
            watcher->oldPortal = true;
            read(*watcher);
        }
        return;  // no portal, or no such setting: GTK's own setting holds
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    applyValue(*watcher, value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void read(Watcher& watcher) {
    g_dbus_connection_call(watcher.bus, kPortal, kPath, kInterface,
                           watcher.oldPortal ? "Read" : "ReadOne",
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, onRead, &watcher);
}

// A portal that starts (or starts again) after the program is asked anew.
void onPortalAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    watcher->oldPortal = false;
    read(*watcher);
}

void onBus(GObject*, GAsyncResult* result, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    watcher->bus = g_bus_get_finish(result, nullptr);
    if (!watcher->bus) return;  // no session bus: GTK's own setting holds
    g_dbus_connection_signal_subscribe(watcher->bus, kPortal, kInterface, "SettingChanged", kPath,
                                       kNamespace, G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged,
                                       watcher, nullptr);
    g_bus_watch_name_on_connection(watcher->bus, kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   onPortalAppeared, nullptr, watcher, nullptr);
}

}  // namespace

void followColorScheme() {
    // Lives as long as the process: the pages follow the desktop until the end.
    auto* watcher = new Watcher;
    watcher->ownPreferDark = preferDarkNow();
    g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(onOwnSettingChanged), watcher);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, onBus, watcher);
}

}  // namespace vantarel::gtkshell
