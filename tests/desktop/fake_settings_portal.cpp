// A stand-in desktop settings portal for the end-to-end tests: takes
// org.freedesktop.portal.Desktop on the session bus with the Settings
// interface (version 2) holding org.freedesktop.appearance color-scheme,
// prints "ready" once it owns the name and serves until SIGTERM.
//
//   fake_settings_portal [color-scheme] [--read-only]
//     color-scheme   the starting value (0 none, 1 dark, 2 light); 0 if absent
//     --read-only    version 1: Read and ReadAll, no ReadOne
//
// Tests steer it through /test/FakeSettings, interface test.FakeSettings:
//   SetColorScheme(u)   stores the value and emits SettingChanged
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The order of the two interfaces matters: main exports the first at the portal's path and the
// second at the control path, picking them by index. ReadOne stays declared even with --read-only,
// so onPortal has to refuse it itself.
constexpr const char* kPortalXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/><arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/><arg type="s" name="key"/><arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="test.FakeSettings">
    <method name="SetColorScheme"><arg type="u" name="value" direction="in"/></method>
  </interface>
</node>)xml";

// Used both to export the object and as the source path of SettingChanged, so clients that filter
// signals by path receive them.
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// The state shared by the handlers. It lives in main's stack frame and reaches them as user data,
// so it must outlast the main loop that calls them.
struct Portal {
    // Sent on as given, with no check that it is 0, 1 or 2.
    guint32 scheme = 0;
    bool readOnly = false;  // an old portal
    GDBusConnection* bus = nullptr;
    GMainLoop* loop = nullptr;
};

void notFound(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
}

// Answers the three read methods. Each path must answer the invocation exactly once, which is why
// the refusals return at once.
void onPortal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    if (g_str_equal(method, "ReadAll")) {
        // Builds the nested dictionary from the inside out. With scheme 1 the reply holds
        // {'org.freedesktop.appearance': {'color-scheme': <uint32 1>}}, whatever namespaces were
        // asked for. Passing a builder for an array in a format string ends it and takes its
        // contents, so neither builder needs clearing.
        GVariantBuilder keys;
        g_variant_builder_init(&keys, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&keys, "{sv}", kKey, g_variant_new_uint32(portal->scheme));
        GVariantBuilder all;
        g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
        g_variant_builder_add(&all, "{sa{sv}}", kNamespace, &keys);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &all));
        return;
    }
    // Sends the error a service without the method would send, so the client meets an old portal
    // although the XML declares ReadOne.
    if (g_str_equal(method, "ReadOne") && portal->readOnly) {
        g_dbus_method_invocation_return_dbus_error(invocation,
                                                   "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such method ReadOne");
        return;
    }
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    // Only Read and ReadOne get this far, and both take two strings, so one unpacking serves them.
    // The strings are borrowed from the parameters.
    g_variant_get(parameters, "(&s&s)", &space, &key);
    if (!g_str_equal(space, kNamespace) || !g_str_equal(key, kKey)) return notFound(invocation);
    GVariant* value = g_variant_new_uint32(portal->scheme);
    // Read wraps the value in one more variant than ReadOne.
    if (g_str_equal(method, "Read")) value = g_variant_new_variant(value);
    // The format "(v)" adds a variant of its own. With scheme 1, ReadOne therefore answers
    // (<uint32 1>) and Read answers (<<uint32 1>>).
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// The portal interface declares version as its only property, so the property's name need not be
// looked at.
GVariant* onProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GError**, gpointer data) {
    return g_variant_new_uint32(static_cast<Portal*>(data)->readOnly ? 1 : 2);
}

// SetColorScheme is the only method of the control interface, so the method's name is not checked.
void onControl(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    // Stored before the signal goes out, so a client that reads the setting again on
    // SettingChanged gets the new value.
    g_variant_get(parameters, "(u)", &portal->scheme);
    // The null destination broadcasts to every subscriber. The signal is sent before the reply on
    // the same connection, so a test that has its reply knows the change was already announced.
    // Setting the same value again emits it again.
    g_dbus_connection_emit_signal(portal->bus, nullptr, kPath, "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", kNamespace, kKey,
                                                g_variant_new_uint32(portal->scheme)),
                                  nullptr);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Portal portal;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--read-only") == 0) {
            portal.readOnly = true;
        } else {
            // Any argument other than --read-only is taken as the scheme. Text that is not a
            // number gives 0, and the last value given wins.
            portal.scheme = guint32(std::strtoul(argv[i], nullptr, 10));
        }
    }
    GError* error = nullptr;
    portal.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!portal.bus) {
        std::fprintf(stderr, "fake_settings_portal: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    static const GDBusInterfaceVTable portalTable = {&onPortal, &onProperty, nullptr, {}};
    static const GDBusInterfaceVTable controlTable = {&onControl, nullptr, nullptr, {}};
    // Both objects are exported before the name is requested, so a client that waits for the name
    // can call them at once.
    g_dbus_connection_register_object(portal.bus, kPath, node->interfaces[0], &portalTable, &portal,
                                      nullptr, nullptr);
    g_dbus_connection_register_object(portal.bus, "/test/FakeSettings", node->interfaces[1],
                                      &controlTable, &portal, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        portal.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    // Stays 0 if the request fails, which the check below treats like a name held by someone else.
    guint32 answer = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    if (answer != 1) {  // not the primary owner
        std::fprintf(stderr, "fake_settings_portal: cannot own the portal's name\n");
        return 1;
    }
    portal.loop = g_main_loop_new(nullptr, FALSE);
    std::printf("ready\n");
    // Without the flush the line could stay in the buffer of a piped stdout while the loop runs.
    std::fflush(stdout);
    // GLib runs this callback from the main loop and not inside the signal handler itself, so it
    // may call g_main_loop_quit.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        portal.loop);
    g_main_loop_run(portal.loop);
    g_main_loop_unref(portal.loop);
    g_dbus_node_info_unref(node);
    g_object_unref(portal.bus);
    return 0;
}
