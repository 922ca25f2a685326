#pragma once
#include <gio/gio.h>

#include <optional>

#include "platform/launcher.h"

namespace vantarel::gtk {

// Sends through the application's notification backend: the desktop portal
// or GTK's service where there is one, else any org.freedesktop.Notifications
// server on the session bus. The body is always shown as plain text.
class GtkNotifications : public platform::Notifications {
public:
    // `application` null: the default application at the time of sending.
    explicit GtkNotifications(GApplication* application = nullptr) : application_(application) {}
    void send(const std::string& title, const std::string& body) override;

private:
    GApplication* application_;
    std::optional<bool> fdoServer_;  // where GLib sends, once known
};

}  // namespace vantarel::gtk
