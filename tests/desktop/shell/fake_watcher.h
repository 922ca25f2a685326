#pragma once
#include <gio/gio.h>

#include <string>
#include <vector>

// A stand-in for the panel's org.kde.StatusNotifierWatcher on its own bus
// connection. It records the items that register and can leave and come back
// like a restarting panel.
class FakeWatcher {
public:
    FakeWatcher();
    ~FakeWatcher();
    FakeWatcher(const FakeWatcher&) = delete;
    FakeWatcher& operator=(const FakeWatcher&) = delete;

    // Takes the watcher's name (waits until the bus confirms).
    bool start();
    // Gives the name up again (waits until the bus confirms).
    bool stop();

    const std::vector<std::string>& registrations() const { return registrations_; }
    GDBusConnection* connection() const { return connection_; }

private:
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self);

    GDBusConnection* connection_ = nullptr;
    guint objectId_ = 0;
    guint ownerId_ = 0;
    bool owned_ = false;
    std::vector<std::string> registrations_;
};

// A method call from `connection`, answered while the main loop runs (the
// item answers from this thread's main loop, so a blocking call would never
// see its reply). Nothing on error or timeout; `error` then says why.
GVariant* callAndWait(GDBusConnection* connection, const char* destination, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      std::string* error = nullptr);
