/*
 * Exports one tray item on the session bus and passes the host's clicks to the handlers.
 * Construction exports the object and then claims a bus name of its own; registerWithWatcher
 * announces that name, and works only when both steps succeeded. The setters store new values and
 * send a signal without data, after which hosts read the values back through onGetProperty. The
 * exported object holds a plain pointer to the item, so the destructor has to withdraw it.
 */
#include "platform/gtk/shell/sni_item.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace vantarel::gtkshell {

namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
constexpr const char* kObjectPath = "/StatusNotifierItem";

// GDBus answers introspection and checks incoming calls against this text. A property added here
// also needs a branch in onGetProperty, otherwise reading it ends in the unknown-property error; a
// new method needs one in onMethodCall, otherwise it is answered and does nothing.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Parsed at the first call and kept for the life of the process, so the returned pointer stays
// valid for every item. A parse failure aborts the program through g_error.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* node = [] {
        GError* error = nullptr;
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, &error);
        if (!info) g_error("status item interface: %s", error->message);  // a bug, not input
        return info;
    }();
    return node->interfaces[0];
}

// An empty array has no child to take its type from, so the element type is spelled out. The
// result is floating and is consumed by whoever takes it.
GVariant* emptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Unique per process; the pid keeps two running programs apart.
std::string nextBusName() {
    // The counter is raised before it is read: in process 4242 the first item gets a name ending
    // in -4242-1 and the next one -4242-2.
    static std::atomic<int> counter{0};
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
           std::to_string(++counter);
}

// Blocks until the bus answers. With the do-not-queue flag a name held by someone else is refused
// at once instead of being handed over later, so a false result is final.
bool requestName(GDBusConnection* bus, const std::string& name) {
    GError* error = nullptr;
    constexpr guint32 kDoNotQueue = 4;
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    if (!reply) {
        GErrorPtr owned(error);
        std::fprintf(stderr, "vantarel: cannot own %s: %s\n", name.c_str(), error->message);
        return false;
    }
    guint32 result = 0;
    g_variant_get(reply.get(), "(u)", &result);
    return result == 1;  // primary owner
}

}  // namespace

NotifierItem::NotifierItem(GDBusConnection* bus, std::string id, std::string menuPath,
                           Handlers handlers)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      id_(std::move(id)),
      menuPath_(std::move(menuPath)),
      handlers_(std::move(handlers)),
      busName_(nextBusName()),
      cancellable_(g_cancellable_new()) {
    static const GDBusInterfaceVTable vtable = {&NotifierItem::onMethodCall,
                                                &NotifierItem::onGetProperty, nullptr, {}};
    GError* error = nullptr;
    // The object path is the same for every item, so a second item on the same connection fails
    // here while the first one lives, even though their bus names differ. An id of 0 means
    // failure, and ok() tests for it.
    objectId_ = g_dbus_connection_register_object(bus_.get(), kObjectPath, interfaceInfo(),
                                                  &vtable, this, nullptr, &error);
    if (!objectId_) {
        GErrorPtr owned(error);
        std::fprintf(stderr, "vantarel: cannot export the status item: %s\n", error->message);
        return;
    }
    // The name is claimed only after the object is exported, so a client that sees the name appear
    // already finds the item behind it.
    ownsName_ = requestName(bus_.get(), busName_);
}

NotifierItem::~NotifierItem() {
    // Makes a registration still under way end as cancelled, so that onRegistered returns without
    // calling `done`, whose captures may be gone by then.
    g_cancellable_cancel(cancellable_.get());
    // GDBus holds `this` as plain user data; without this step a later call or property read would
    // reach a destroyed item.
    if (objectId_) g_dbus_connection_unregister_object(bus_.get(), objectId_);
    // Sent without waiting for an answer. A name that was never obtained is not released.
    if (ownsName_)
        g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "ReleaseName",
                               g_variant_new("(s)", busName_.c_str()), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void NotifierItem::setIcon(std::vector<IconImage> images) {
    // Stored before the signal goes out, because the signal carries no image and a host answers it
    // by reading IconPixmap.
    icons_ = std::move(images);
    emit("NewIcon");
}

void NotifierItem::setToolTip(std::string title, std::string description) {
    toolTip_ = std::move(title);
    toolTipDescription_ = std::move(description);
    emit("NewToolTip");
}

void NotifierItem::emit(const char* signal, GVariant* parameters) {
    // When the export failed there is no object to speak for; the setters still keep their values.
    if (!objectId_) return;
    // A null destination broadcasts the signal to every listener, and null `parameters` stand for
    // a signal without arguments.
    g_dbus_connection_emit_signal(bus_.get(), nullptr, kObjectPath, kInterface, signal,
                                  parameters, nullptr);
}

// Carries `done` through the asynchronous call. It holds no pointer to the item, so it can outlive
// it.
struct RegisterCall {
    std::function<void(bool)> done;
};

// When the item is not ok, `done(false)` runs before this returns; otherwise `done` runs later
// from the main context, or not at all if the item is destroyed first. An empty `done` is allowed.
void NotifierItem::registerWithWatcher(std::function<void(bool)> done) {
    if (!ok()) {
        if (done) done(false);
        return;
    }
    g_dbus_connection_call(bus_.get(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", busName_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                           &NotifierItem::onRegistered, new RegisterCall{std::move(done)});
}

void NotifierItem::onRegistered(GObject* bus, GAsyncResult* result, gpointer data) {
    // Takes back the allocation made in registerWithWatcher, so it is freed on each path, the
    // cancelled one included.
    std::unique_ptr<RegisterCall> call(static_cast<RegisterCall*>(data));
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
    GErrorPtr owned(error);
    // Cancelled: the item is gone, touch nothing of it.
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    if (error)
        std::fprintf(stderr, "vantarel: the status notifier watcher refused the item: %s\n",
                     error->message);
    if (call->done) call->done(reply != nullptr);
}

void NotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotifierItem*>(data);
    const std::string name = method;
    // None of the interface's methods returns a value, so one empty reply serves them all. It also
    // hands the invocation over to GDBus, so it must not be used below.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Answered first: a handler may open a window or a menu and take a while.
    if (name == "Activate" || name == "SecondaryActivate") {
        // Runs a copy of the handler, so the callable stays alive even if it destroys the item.
        // Primary and secondary activation share one handler, and the click position is not passed
        // on.
        if (auto handler = self->handlers_.activate) handler();
    } else if (name == "ContextMenu") {
        if (auto handler = self->handlers_.contextMenu) handler();
    } else if (name == "ProvideXdgActivationToken") {
        // GDBus has checked the signature against the interface: one string.
        const gchar* token = nullptr;
        g_variant_get(parameters, "(&s)", &token);
        if (*token && self->handlers_.activationToken) self->handlers_.activationToken(token);
    }
}

// Returns a new value for each read, taken from the fields as they are now; null is allowed only
// together with `error` set, as at the end.
GVariant* NotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* property, GError** error, gpointer data) {
    auto* self = static_cast<NotifierItem*>(data);
    const std::string name = property;
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(self->id_.c_str());
    if (name == "Title") return g_variant_new_string("Vantarel");
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return pixmapVariant(self->icons_);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return emptyPixmaps();
    if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
        name == "AttentionIconName" || name == "AttentionMovieName")
        return g_variant_new_string("");
    // The order inside the tuple is icon name, pixmaps, title, description. `@` takes over the
    // floating array from emptyPixmaps.
    if (name == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), self->toolTip_.c_str(),
                             self->toolTipDescription_.c_str());
    // False tells the host that the item does more than open a menu, so a primary click should
    // arrive as Activate.
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    // Only the path is given here; the menu object itself is exported by the item's owner under
    // the same path.
    if (name == "Menu") return g_variant_new_object_path(self->menuPath_.c_str());
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
}

}  // namespace vantarel::gtkshell
