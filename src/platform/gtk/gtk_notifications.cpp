#include "platform/gtk/gtk_notifications.h"

#include <cstring>
#include <iostream>
#include <memory>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {

namespace {

constexpr const char* kFdoName = "org.freedesktop.Notifications";

struct Pending {
    GObjectPtr<GApplication> application;
    std::string title;
    std::string body;
};

void deliver(const Pending& pending, bool bodyIsMarkup) {
    GObjectPtr<GNotification> notification(g_notification_new(pending.title.c_str()));
    if (!pending.body.empty()) {
        // Shown as the text it is: no tag, link or image of a command's
        // output is ever rendered.
        GCharPtr escaped(
            bodyIsMarkup ? g_markup_escape_text(pending.body.c_str(), -1) : nullptr);
        g_notification_set_body(notification.get(),
                                escaped ? escaped.get() : pending.body.c_str());
    }
    // No id: each message stays until the user dismisses it.
    g_application_send_notification(pending.application.get(), nullptr, notification.get());
}

void onCapabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    GErrorPtr failed(error);
    // Not known: escaped, so markup is at worst shown, never rendered.
    bool markup = true;
    if (reply) {
        g_autofree const char** capabilities = nullptr;
        g_variant_get(reply.get(), "(^a&s)", &capabilities);
        markup = false;
        for (const char** c = capabilities; c && *c; ++c)
            if (std::strcmp(*c, "body-markup") == 0) markup = true;
    }
    deliver(*pending, markup);
}

// Whether GLib will hand the notification to org.freedesktop.Notifications,
// whose body is markup where the server says so. Its other ways (the desktop
// portal in a sandbox, org.gtk.Notifications where that runs) take plain
// text. GLib chooses once, at the first notification, in this order.
bool goesToFdoServer(GDBusConnection* bus) {
    if (g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) ||
        g_strcmp0(g_getenv("GTK_USE_PORTAL"), "1") == 0)
        return false;
    GError* error = nullptr;
    GVariantPtr owner(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", "org.gtk.Notifications"), G_VARIANT_TYPE("(s)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    GErrorPtr failed(error);
    return !owner;
}

}  // namespace

void GtkNotifications::send(const std::string& title, const std::string& body) {
    GApplication* application = application_ ? application_ : g_application_get_default();
    // Only the registered primary instance has a bus connection to send on;
    // anywhere else the message is at least not lost.
    if (!application || !g_application_get_is_registered(application) ||
        g_application_get_is_remote(application)) {
        std::cerr << title << (body.empty() ? "" : ": ") << body << std::endl;
        return;
    }
    auto pending = std::make_unique<Pending>(
        Pending{GObjectPtr<GApplication>::ref(application), title, body});
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (!fdoServer_) fdoServer_ = bus && goesToFdoServer(bus);
    if (!*fdoServer_ || body.empty()) {
        deliver(*pending, false);
        return;
    }
    // Asked each time: the server may have changed since.
    g_dbus_connection_call(bus, kFdoName, "/org/freedesktop/Notifications", kFdoName,
                           "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, onCapabilities,
                           pending.release());
}

}  // namespace vantarel::gtk
