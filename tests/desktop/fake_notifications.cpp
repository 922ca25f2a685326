// A stand-in desktop notification service for the end-to-end tests: owns
// org.freedesktop.Notifications on the session bus, appends one line per
// notification ("summary<TAB>body" as sent, line breaks of the body as \n) to the
// file named by its argument, prints "ready" once it owns the name and
// serves until SIGTERM.
#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>

namespace {

// GDBus checks incoming calls against this XML before onCall runs, so a method that is not
// declared here, or one called with other argument types, is refused without reaching the handler.
// The eight inputs of Notify must stay in step with the format string that unpacks them there.
const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

std::string logPath;
// Raised before use, so the first Notify is answered with 1 and the second with 2. A call that
// asks to replace an earlier notification gets a new number too.
guint32 lastId = 0;

std::string oneLine(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return out;
}

void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "Notify") == 0) {
        const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        // The & strings point into the parameters and are not freed. The three null pointers skip
        // the actions, hints and timeout.
        g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                      nullptr, nullptr, nullptr);
        // The file is opened and closed for each notification, so the line is written out before
        // the reply goes back and a sender that has its id can already find it. If the file cannot
        // be opened, the call is still answered.
        if (FILE* log = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(log, "%s\t%s\n", oneLine(summary).c_str(), oneLine(body).c_str());
            std::fclose(log);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++lastId));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        // As most servers do: the body may hold markup, which they render.
        const char* caps[] = {"body", "body-markup", "body-hyperlinks", "body-images", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "stand-in", "tests", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_notifications <log file>\n");
        return 2;
    }
    logPath = argv[1];
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // A missing bus leaves info null as well, so the one check below covers both failures.
    GDBusNodeInfo* info = bus ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
    if (!info) {
        std::fprintf(stderr, "fake_notifications: %s\n", error ? error->message : "no bus");
        return 1;
    }
    static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
    // Exported before the name is requested, so a client that sees the name appear finds the
    // object already there.
    g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0],
                                      &vtable, nullptr, nullptr, &error);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u /*do not queue*/),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 result = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    // 1 means this connection is now the primary owner. If the call itself failed, result is still
    // 0 and the program ends here too.
    if (result != 1) {
        std::fprintf(stderr, "fake_notifications: cannot own the service's name\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting test would not see the line
    // while the loop runs.
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    return 0;
}
