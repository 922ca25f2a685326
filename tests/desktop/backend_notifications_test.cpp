// Notifications reach a freedesktop notification server on the session bus.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <optional>
#include <string>

#include "backend_test_support.h"
#include "desktop_sandbox.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_notifications.h"

using namespace backend_test;
using vantarel::gtk::GErrorPtr;
using vantarel::gtk::GObjectPtr;

namespace {

// GDBus checks incoming calls against this description, so onCall can unpack the arguments by
// these types. Changing a signature here means changing the format string there.
constexpr const char* kServerInterface = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>
    </method>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
  </interface>
</node>)";

struct Shown {
    std::string summary, body;
};

// A notification server of our own that keeps what it was asked to show.
class NotificationServer {
public:
    explicit NotificationServer(GTestDBus* bus) {
        GError* error = nullptr;
        // A connection of its own and not the shared one of the process, so the server can be
        // closed without taking the application's connection with it.
        connection_.reset(g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error));
        GErrorPtr failed(error);
        // Without a connection owned_ stays false, and the test stops at ready().
        if (!connection_) return;
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kServerInterface, nullptr);
        // Only methods are served. The interface has no properties, so the two property functions
        // stay null.
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so whoever finds the name also
        // finds the object. GDBus keeps the pointer to this server, which must therefore stay
        // where it is until the connection closes.
        g_dbus_connection_register_object(connection_.get(), "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
        // The registration holds its own reference to the interface description.
        g_dbus_node_info_unref(node);
        // No flags are set, so if another connection holds the name this one is queued and the
        // result is not 1. Each test's server needs the name to be free again.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 0u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            owned_ = result == 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
            g_variant_unref(reply);
        }
    }
    ~NotificationServer() {
        if (!connection_) return;
        // Our answers go out before the connection closes.
        g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
        // Waits for the close, which gives up the bus name, so that the next test's server can
        // become its owner.
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }
    bool ready() const { return owned_; }
    // Empty until a notification arrives. Resetting it before another send makes the next arrival
    // visible.
    std::optional<Shown> shown;
    bool rendersMarkup = false;  // says so in its capabilities

private:
    static void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        // Calls are delivered by the main context the object was registered in, so the server
        // answers only while that loop is turning, and its fields need no lock.
        auto* self = static_cast<NotificationServer*>(data);
        if (g_strcmp0(method, "Notify") == 0) {
            const char *summary = nullptr, *body = nullptr;
            // The "&s" strings point into the parameters and are not freed here. Shown copies them
            // before the call ends. The null places skip the arguments the tests don't look at.
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", nullptr, nullptr, nullptr, &summary, &body,
                          nullptr, nullptr, nullptr);
            self->shown = Shown{summary, body};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
        } else if (g_strcmp0(method, "GetCapabilities") == 0) {
            // Read at the moment of the call, so a test can change rendersMarkup between two
            // notifications.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new_parsed(self->rendersMarkup ? "(['body', 'body-markup'],)"
                                                                     : "(['body'],)"));
        } else if (g_strcmp0(method, "GetServerInformation") == 0) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "", "1", "1.2"));
        } else {
            // CloseNotification gets an empty reply. A call left unanswered would keep its caller
            // waiting until the time ran out.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }
    GObjectPtr<GDBusConnection> connection_;
    bool owned_ = false;
};

// One for the process, kept until it ends as the program keeps its own:
// GLib's freedesktop backend must not be released while it tracks a
// notification.
GApplication* registeredApp() {
    // The function-local static runs its initialiser on the first call, and later tests get the
    // same application.
    static GApplication* const app = [] {
        auto* made = g_application_new("org.vantarel.NotificationsTest", G_APPLICATION_DEFAULT_FLAGS);
        GError* error = nullptr;
        // A failure here is recorded but does not end the test, so each test asserts for itself
        // that the application is registered.
        if (!g_application_register(made, nullptr, &error)) ADD_FAILURE() << error->message;
        if (error) g_error_free(error);
        return made;
    }();
    return app;
}

TEST(Notifications, ReachTheFreedesktopServerOnTheSessionBus) {
    // Without a private bus there is nowhere to put the server, so the test is skipped and not
    // failed.
    if (!sandboxBus()) GTEST_SKIP() << "no dbus-daemon for a private session bus";
    NotificationServer server(sandboxBus());
    // The server must own the name before anything is sent, or the notification would have nobody
    // to go to.
    ASSERT_TRUE(server.ready());
    GApplication* app = registeredApp();
    ASSERT_TRUE(g_application_get_is_registered(app));

    vantarel::gtk::GtkNotifications notifications(app);
    notifications.send("Could not start \u201CNotes\u201D", "No such file or folder: /home/u/notes");
    // The main loop has to turn for the server to receive the call, so the result is awaited and
    // not read directly after the send.
    ASSERT_TRUE(runUntil([&] { return server.shown.has_value(); }));
    EXPECT_EQ(server.shown->summary, "Could not start \u201CNotes\u201D");
    EXPECT_EQ(server.shown->body, "No such file or folder: /home/u/notes");
}

// A command's output is shown as the text it is, by a server that renders
// markup in bodies and by one that does not.
TEST(Notifications, TheBodyIsPlainTextWhateverItHolds) {
    if (!sandboxBus()) GTEST_SKIP() << "no dbus-daemon for a private session bus";
    NotificationServer server(sandboxBus());
    ASSERT_TRUE(server.ready());
    GApplication* app = registeredApp();
    ASSERT_TRUE(g_application_get_is_registered(app));
    // Holds all five characters that markup escapes: both angle brackets, the ampersand, the
    // double and the single quote.
    const std::string output = R"(sh: <a href="http://127.0.0.1:9/">here</a> <img src="file:///x.png"/> & 'q')";
    vantarel::gtk::GtkNotifications notifications(app);
    // The same GtkNotifications object sends both times while the server changes its answer in
    // between, so capabilities remembered from the first round would give the wrong body in the
    // second.
    for (bool markup : {true, false}) {
        server.rendersMarkup = markup;
        // Otherwise the wait would be satisfied by the previous round's notification.
        server.shown.reset();
        notifications.send("Could not start \u201CBuild\u201D", output);
        ASSERT_TRUE(runUntil([&] { return server.shown.has_value(); })) << markup;
        EXPECT_EQ(server.shown->summary, "Could not start \u201CBuild\u201D");
        // A server that renders markup must be given the escaped text, which it then shows as the
        // original. One that does not would show the escapes themselves, so it gets the output as
        // it is.
        EXPECT_EQ(server.shown->body,
                  markup ? "sh: &lt;a href=&quot;http://127.0.0.1:9/&quot;&gt;here&lt;/a&gt; "
                           "&lt;img src=&quot;file:///x.png&quot;/&gt; &amp; &apos;q&apos;"
                         : output);
    }
}

}  // namespace
