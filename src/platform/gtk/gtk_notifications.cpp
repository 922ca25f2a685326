#include "platform/gtk/gtk_notifications.h"

#include <iostream>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {

void GtkNotifications::send(const std::string& title, const std::string& body) {
    GApplication* application = application_ ? application_ : g_application_get_default();
    // Only the registered primary instance has a bus connection to send on;
    // anywhere else the message is at least not lost.
    if (!application || !g_application_get_is_registered(application) ||
        g_application_get_is_remote(application)) {
        std::cerr << title << (body.empty() ? "" : ": ") << body << std::endl;
        return;
    }
    GObjectPtr<GNotification> notification(g_notification_new(title.c_str()));
    if (!body.empty()) g_notification_set_body(notification.get(), body.c_str());
    // No id: each message stays until the user dismisses it.
    g_application_send_notification(application, nullptr, notification.get());
}

}  // namespace vantarel::gtk
