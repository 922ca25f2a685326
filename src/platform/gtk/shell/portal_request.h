#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/glib_ptr.h"

// Calls to the desktop portal that answer later, through a Request object's
// Response signal.
namespace vantarel::gtkshell {

inline constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalObjectPath = "/org/freedesktop/portal/desktop";

// A token for handle_token or session_handle_token: a valid object path
// element, with a random part so that no other client guesses it.
std::string portalToken();

// Tells the portal's host app registry our app id, then calls `then` (also
// where the portal has no registry) unless `cancellable` was cancelled.
// Newer portals take an unsandboxed program's app id only from there, and
// only before its first other call.
void registerPortalApp(GDBusConnection* bus, const char* appId, GCancellable* cancellable,
                       std::function<void()> then);

// Reads the `version` property of the portal's `interface`; `done` hears the
// error where the portal lacks the interface, else the version (nothing where
// it is no number). Never called once `cancellable` was cancelled.
void readPortalVersion(GDBusConnection* bus, const char* interface, GCancellable* cancellable,
                       std::function<void(const GError* error, std::optional<guint32> version)> done);

// Opens the desktop's dialog for the shortcuts of `session` (GlobalShortcuts
// version 2); a failure is logged and `failed` called.
void configurePortalShortcuts(GDBusConnection* bus, const std::string& session,
                              std::function<void()> failed);

// Where the portal puts the object made for this connection with `token`:
// `kind` is "request" or "session".
std::string portalHandlePath(GDBusConnection* bus, const char* kind, const std::string& token);

struct PortalResponse {
    // 0 success, 1 cancelled by the user, 2 ended otherwise; unset when the
    // method call itself failed.
    std::optional<guint32> code;
    GVariantPtr results;  // a{sv}; null when the call failed
    std::string error;    // why the call failed
    bool methodMissing = false;  // the portal has no such interface or method
};

// One portal method call: listens for the Response at the path the portal
// uses for `handleToken` before calling (the options in `parameters` must
// carry that token), and moves to the handle the call returns should it
// differ. `done` hears the outcome once, on the thread-default main context,
// and never after the request is destroyed; destroying it before then closes
// the Request.
class PortalRequest {
public:
    using Done = std::function<void(PortalResponse)>;
    PortalRequest(GDBusConnection* bus, const char* interface, const char* method,
                  GVariant* parameters, const std::string& handleToken, Done done);
    ~PortalRequest();
    PortalRequest(const PortalRequest&) = delete;
    PortalRequest& operator=(const PortalRequest&) = delete;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantarel::gtkshell
