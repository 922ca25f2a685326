/*
 * Sends asynchronous D-Bus calls to the desktop portal and turns their answers into C++ callbacks.
 * The free functions make a single call, with the callback kept on the heap until the reply
 * handler frees it. PortalRequest handles calls answered in two steps: it subscribes to the
 * Response, sends the call, and finishes on a Response or a failed reply, whichever comes first.
 * GLib holds just weak pointers to its shared State, so an answer arriving after the request is
 * destroyed finds nothing to act on.
 */
#include "platform/gtk/shell/portal_request.h"

#include <cstdio>

namespace vantarel::gtkshell {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

using WeakState = std::weak_ptr<PortalRequest::State>;

// Given to GLib as the destroy function of a subscription's user data, so the weak pointer is
// freed when GLib has finished with the subscription.
void deleteWeak(gpointer data) { delete static_cast<WeakState*>(data); }

}  // namespace

std::string portalToken() {
    // The counter keeps two tokens of this process apart even if the random numbers repeat.
    static guint counter = 0;
    return "vantarel" + std::to_string(++counter) + "_" + std::to_string(g_random_int());
}

void registerPortalApp(GDBusConnection* bus, const char* appId, GCancellable* cancellable,
                       std::function<void()> then) {
    // Carries the arguments through the C callback; the reply handler takes ownership first, so
    // they are freed on its early return too.
    struct Call {
        std::string appId;
        std::function<void()> then;
    };
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_dbus_connection_call(
        bus, kPortalBusName, kPortalObjectPath, "org.freedesktop.host.portal.Registry", "Register",
        g_variant_new("(sa{sv})", appId, &options), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
        cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            GVariantPtr reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
            // Takes over freeing the error, while `error` stays usable as a plain pointer until
            // the end of the callback.
            GErrorPtr owned(error);
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            // Older portals have no registry; they find the app id themselves.
            if (error && !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) &&
                !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE))
                std::fprintf(stderr, "vantarel: the portal's app registry refused %s: %s\n",
                             call->appId.c_str(), error->message);
            // Reached after success and after any failure but cancellation: a refusal is logged,
            // yet the caller still goes on.
            call->then();
        },
        new Call{appId, std::move(then)});
}

void readPortalVersion(GDBusConnection* bus, const char* interface, GCancellable* cancellable,
                       std::function<void(const GError*, std::optional<guint32>)> done) {
    using Done = std::function<void(const GError*, std::optional<guint32>)>;
    g_dbus_connection_call(
        bus, kPortalBusName, kPortalObjectPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", interface, "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* error = nullptr;
            GVariantPtr reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
            GErrorPtr owned(error);
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            // The error is freed when this callback returns, so `done` must copy what it wants to
            // keep.
            if (error) return (*done)(error, std::nullopt);
            GVariant* version = nullptr;
            // Unpacking `(v)` yields a new reference to the inner value, hence the second owner.
            g_variant_get(reply.get(), "(v)", &version);
            GVariantPtr ownedVersion(version);
            // Stays empty when the property is not a uint32, which `done` can tell from an error
            // because the error is then null.
            std::optional<guint32> number;
            if (g_variant_is_of_type(version, G_VARIANT_TYPE_UINT32))
                number = g_variant_get_uint32(version);
            (*done)(nullptr, number);
        },
        new Done(std::move(done)));
}

// No cancellable is passed, so `failed` may run after the session or the caller has gone; what it
// captures must allow for that.
void configurePortalShortcuts(GDBusConnection* bus, const std::string& session,
                              std::function<void()> failed) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_dbus_connection_call(
        bus, kPortalBusName, kPortalObjectPath, "org.freedesktop.portal.GlobalShortcuts",
        "ConfigureShortcuts", g_variant_new("(osa{sv})", session.c_str(), "", &options), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> failed(static_cast<std::function<void()>*>(data));
            GError* error = nullptr;
            GVariantPtr reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
            GErrorPtr owned(error);
            if (!error) return;
            std::fprintf(stderr, "vantarel: the desktop did not open its shortcut settings: %s\n",
                         error->message);
            // The user asked to change the keys: the program's own dialog then.
            if (*failed) (*failed)();
        },
        new std::function<void()>(std::move(failed)));
}

// For the name ":1.42", kind "request" and token "vantarel1_7" the path ends in
// "/request/1_42/vantarel1_7". The result has to match the portal's own construction exactly,
// since signals are subscribed by this path.
std::string portalHandlePath(GDBusConnection* bus, const char* kind, const std::string& token) {
    // The unique name without its ':' and with '_' for '.': ":1.42" -> "1_42".
    const gchar* unique = g_dbus_connection_get_unique_name(bus);
    std::string sender = unique ? unique : "";
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    return std::string(kPortalObjectPath) + "/" + kind + "/" + sender + "/" + token;
}

// What the request shares with its callbacks. `finished` settles the race between Response, failed
// reply and destruction: the first to set it wins and the others do nothing.
struct PortalRequest::State {
    GObjectPtr<GDBusConnection> bus;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    std::string path;
    guint subscription = 0;
    bool finished = false;
    Done done;

    // Drops the old subscription first, so there is at most one. Each subscription gets a weak
    // pointer of its own, which GLib deletes with it.
    void listen(std::shared_ptr<State> self, const std::string& at) {
        unlisten();
        path = at;
        subscription = g_dbus_connection_signal_subscribe(
            bus.get(), kPortalBusName, kRequestInterface, "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, &State::onResponse, new WeakState(self), &deleteWeak);
    }

    // An id of 0 means not subscribed, so calling this twice does no harm.
    void unlisten() {
        if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        subscription = 0;
    }

    void finish(PortalResponse response) {
        if (finished) return;
        // Set before the callback runs, so a request destroyed from inside it sends no Close for
        // something already answered.
        finished = true;
        unlisten();
        // `done` may destroy the request; the caller holds this state alive.
        auto callback = std::move(done);
        if (callback) callback(std::move(response));
    }

    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar*, GVariant* parameters, gpointer data) {
        // The locked pointer keeps the state alive until this function returns, even if `done`
        // destroys the request.
        auto self = static_cast<WeakState*>(data)->lock();
        if (!self || self->finished) return;
        PortalResponse response;
        // Checked before unpacking, because g_variant_get requires the format to match. The code
        // stays unset here, so receivers treat it like a failed call.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
            response.error = "a Response of the wrong type";
            self->finish(std::move(response));
            return;
        }
        guint32 code = 0;
        GVariant* results = nullptr;
        // `@a{sv}` hands out a new reference, which `results` takes over below.
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
        response.code = code;
        response.results.reset(results);
        self->finish(std::move(response));
    }

    // A successful reply does not finish the request: it just names the handle, and the outcome
    // still comes as a Response.
    static void onReply(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<WeakState> weak(static_cast<WeakState*>(data));
        GError* error = nullptr;
        GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
        GErrorPtr owned(error);
        auto self = weak->lock();
        // The Response may have overtaken this reply and finished the request.
        if (!self || self->finished) return;
        if (error) {
            PortalResponse response;
            response.error = error->message;
            response.methodMissing =
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
            self->finish(std::move(response));
            return;
        }
        const gchar* handle = nullptr;
        // `&o` borrows the string from `reply`; listen copies it into `path` while the reply is
        // still alive.
        g_variant_get(reply.get(), "(&o)", &handle);
        // Portals older than the handle_token convention choose the path
        // themselves: follow it (a Response already sent there is lost).
        if (self->path != handle) self->listen(self, handle);
    }
};

PortalRequest::PortalRequest(GDBusConnection* bus, const char* interface, const char* method,
                             GVariant* parameters, const std::string& handleToken, Done done)
    : state_(std::make_shared<State>()) {
    // Takes a reference of its own, as GObjectPtr will release one.
    state_->bus.reset(G_DBUS_CONNECTION(g_object_ref(bus)));
    state_->done = std::move(done);
    // Listening first: the Response may come before the call's reply.
    state_->listen(state_, portalHandlePath(bus, "request", handleToken));
    g_dbus_connection_call(bus, kPortalBusName, kPortalObjectPath, interface, method, parameters,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           state_->cancellable.get(), &State::onReply, new WeakState(state_));
}

PortalRequest::~PortalRequest() {
    // Stops waiting for the method reply. Its handler still runs later with a cancelled error, but
    // then finds the state finished or gone.
    g_cancellable_cancel(state_->cancellable.get());
    if (!state_->finished) {
        // Ends whatever the portal still shows for it (a dialog, say).
        g_dbus_connection_call(state_->bus.get(), kPortalBusName, state_->path.c_str(),
                               kRequestInterface, "Close", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    state_->finished = true;
    state_->unlisten();
}

}  // namespace vantarel::gtkshell
