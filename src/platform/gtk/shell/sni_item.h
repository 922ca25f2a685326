#pragma once
#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/icon_render.h"

// An org.kde.StatusNotifierItem exported on the session bus under a name of
// its own; a watcher (the panel's host) shows it.
namespace vantarel::gtkshell {

class NotifierItem {
public:
    struct Handlers {
        std::function<void()> activate;     // primary (left) click
        std::function<void()> contextMenu;  // secondary (right) click
        // The focus token the host gives before an activation.
        std::function<void(const std::string&)> activationToken;
    };

    // Exports the item at /StatusNotifierItem. `ok()` tells whether the name
    // and the object could be had.
    NotifierItem(GDBusConnection* bus, std::string id, std::string menuPath, Handlers handlers);
    ~NotifierItem();
    NotifierItem(const NotifierItem&) = delete;
    NotifierItem& operator=(const NotifierItem&) = delete;

    bool ok() const { return objectId_ != 0 && ownsName_; }
    const std::string& busName() const { return busName_; }

    void setIcon(std::vector<IconImage> images);
    void setToolTip(std::string title, std::string description);

    // Asks the current watcher to show the item; `done(true)` once it has.
    void registerWithWatcher(std::function<void(bool)> done);

private:
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* path,
                                   const gchar* interface, const gchar* property, GError** error,
                                   gpointer self);
    static void onRegistered(GObject* bus, GAsyncResult* result, gpointer data);
    void emit(const char* signal, GVariant* parameters = nullptr);

    GObjectPtr<GDBusConnection> bus_;
    std::string id_;
    std::string menuPath_;
    Handlers handlers_;
    std::string busName_;
    bool ownsName_ = false;
    guint objectId_ = 0;
    std::vector<IconImage> icons_;
    std::string toolTip_ = "Vantarel";
    std::string toolTipDescription_;
    GObjectPtr<GCancellable> cancellable_;
};

}  // namespace vantarel::gtkshell
