/*
 * Plays the status notifier watcher over a private session bus connection and gives tests a method
 * call that waits without blocking the main loop. Starting exports the object and then takes the
 * name; stopping undoes both and waits for the bus to show the name ownerless. Bus callbacks get
 * the instance as user data and run from the main loop, so waits are done by pumping that loop
 * until a flag changes. Registrations collect in one list, which also answers the items property
 * and is kept across stop and start.
 */
#include "fake_watcher.h"

#include "main_loop.h"

namespace {

// GDBus checks incoming calls and property reads against this description, so the handlers below
// only see members declared here.
constexpr const char* kXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>)xml";

// The node is parsed once and never freed, because the returned interface belongs to it.
GDBusInterfaceInfo* watcherInterface() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    return node->interfaces[0];
}

}  // namespace

FakeWatcher::FakeWatcher() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, not the shared one from g_bus_get, gives the watcher a separate
    // unique name. On failure this stays null, which start() and the destructor check.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
}

FakeWatcher::~FakeWatcher() {
    stop();
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
}

bool FakeWatcher::start() {
    if (!connection_) return false;
    static const GDBusInterfaceVTable vtable = {&FakeWatcher::onMethodCall,
                                                &FakeWatcher::onGetProperty, nullptr, {}};
    // Exported before the name is requested, so a client that reacts to the name appearing already
    // finds the object.
    objectId_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher",
                                                  watcherInterface(), &vtable, this, nullptr,
                                                  nullptr);
    ownerId_ = g_bus_own_name_on_connection(
        connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<FakeWatcher*>(self)->owned_ = true;
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<FakeWatcher*>(self)->owned_ = false;
        },
        this, nullptr);
    return objectId_ && pumpUntil([this] { return owned_; });
}

bool FakeWatcher::stop() {
    // With no owner id there is nothing to release, so the destructor can call this after an
    // explicit stop() or without any start().
    if (!ownerId_) return true;
    g_bus_unown_name(ownerId_);
    ownerId_ = 0;
    // Cleared by hand so that the next start() waits for a fresh acquisition.
    owned_ = false;
    g_dbus_connection_unregister_object(connection_, objectId_);
    objectId_ = 0;
    // Gone once the bus says no one owns the name.
    bool vanished = false;
    // The vanished handler also fires if the name has no owner when the watch begins, so a release
    // that is already complete is not missed.
    guint watch = g_bus_watch_name_on_connection(
        connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; },
        &vanished, nullptr);
    const bool ok = pumpUntil([&] { return vanished; });
    // The handler writes to a local variable, so the watch has to end before this returns.
    g_bus_unwatch_name(watch);
    return ok;
}

void FakeWatcher::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    if (g_str_equal(method, "RegisterStatusNotifierItem")) {
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        // Copies the string, which "&s" only borrows from the parameters. Repeats are kept: an
        // item that registers again after a restart makes two entries.
        self->registrations_.push_back(service);
    }
    // Host registrations get the same empty reply but are not recorded.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* FakeWatcher::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* property, GError**, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    if (g_str_equal(property, "ProtocolVersion")) return g_variant_new_int32(0);
    if (g_str_equal(property, "IsStatusNotifierHostRegistered")) return g_variant_new_boolean(TRUE);
    // Only RegisteredStatusNotifierItems is left here. The explicit "as" type lets an empty list
    // still form a valid array.
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const auto& name : self->registrations_) g_variant_builder_add(&items, "s", name.c_str());
    return g_variant_builder_end(&items);
}

GVariant* callAndWait(GDBusConnection* connection, const char* destination, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      std::string* error) {
    // Lives on this stack frame while the callback fills it in, so the wait below must outlast the
    // call: 10000 ms against 3000 ms.
    struct Outcome {
        bool done = false;
        GVariant* reply = nullptr;
        std::string error;
    } outcome;
    g_dbus_connection_call(
        connection, destination, path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* failure = nullptr;
            out->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
            if (failure) {
                out->error = failure->message;
                g_error_free(failure);
            }
            out->done = true;
        },
        &outcome);
    // The call times out on its own after 3 s, so this always ends.
    pumpUntil([&] { return outcome.done; }, 10000);
    // Also written on success, which empties any earlier message.
    if (error) *error = outcome.error;
    // The caller owns the reply and must unref it.
    return outcome.reply;
}
