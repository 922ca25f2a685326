// The global shortcut through the desktop portal: one GlobalShortcuts session
// for the program's life, with our one shortcut bound in it.
#include "platform/gtk/shell/portal_shortcut.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/portal_request.h"
#include "platform/gtk/shell/portal_shortcut_form.h"
#include "settings/chord.h"

namespace vantarel::gtkshell {

namespace {

constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
// A session the portal closed is asked for again after a pause, so that a
// portal closing every session is not asked in a tight loop.
constexpr guint kReopenDelayMs = 1000;

using State = platform::ShortcutStatus::State;
using Cause = platform::ShortcutStatus::Cause;

// Works through a chain of asynchronous steps: portal appears, version read, app registered,
// session created, then the shortcut found in the results, listed or bound. Losing the portal or
// the session clears the session state and reports Waiting until the chain starts again. Callbacks
// hold weak pointers, so they cannot keep the object alive or run on a dead one. It must be owned
// by a shared_ptr before start, since weak_from_this gives an empty pointer otherwise.
class PortalShortcut : public std::enable_shared_from_this<PortalShortcut> {
public:
    PortalShortcut(GDBusConnection* bus, const platform::Chord& chord, bool userChanged,
                   std::function<void(const platform::KeyEvent&)> handler,
                   std::function<void(const platform::ShortcutStatus&)> status)
        : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
          chord_(chord),
          userChanged_(userChanged),
          handler_(std::move(handler)),
          status_(std::move(status)) {}

    // Waiting is reported synchronously, before any signal can arrive. The two shortcut signals
    // are subscribed ahead of the name watch, so they are in place before a session exists.
    void start() {
        report({State::Waiting});
        activatedId_ = g_dbus_connection_signal_subscribe(
            bus_.get(), kPortalBusName, kShortcutsInterface, "Activated", kPortalObjectPath,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &PortalShortcut::onActivated, weakSelf(),
            &deleteWeak);
        changedId_ = g_dbus_connection_signal_subscribe(
            bus_.get(), kPortalBusName, kShortcutsInterface, "ShortcutsChanged",
            kPortalObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &PortalShortcut::onChanged,
            weakSelf(), &deleteWeak);
        // Auto-start: a portal is usually started by the bus on first use.
        watchId_ = g_bus_watch_name_on_connection(
            bus_.get(), kPortalBusName, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
            [](GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
                if (auto self = lock(data)) self->appeared(owner);
            },
            [](GDBusConnection*, const gchar*, gpointer data) {
                if (auto self = lock(data)) self->vanished();
            },
            weakSelf(), &deleteWeak);
    }

    void stop() {
        // Set first, so that callbacks still on their way and report turn into no-ops.
        stopped_ = true;
        if (watchId_) g_bus_unwatch_name(watchId_);
        if (activatedId_) g_dbus_connection_signal_unsubscribe(bus_.get(), activatedId_);
        if (changedId_) g_dbus_connection_signal_unsubscribe(bus_.get(), changedId_);
        watchId_ = activatedId_ = changedId_ = 0;
        // Sent before forgetSession, which clears the path. A session asked for but not yet
        // confirmed is closed too, as its path is already known.
        if (!sessionPath_.empty())
            g_dbus_connection_call(bus_.get(), kPortalBusName, sessionPath_.c_str(),
                                   kSessionInterface, "Close", nullptr, nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        forgetSession();
    }

    // The desktop's own dialog for our shortcut: the portal's version 2 has one.
    bool configure(std::function<void()> failed) {
        // False means that no dialog was asked for and `failed` will not be called; true means
        // just that the call was sent, and a later error goes to `failed`.
        if (version_ < 2 || !bound_ || sessionPath_.empty()) return false;
        configurePortalShortcuts(bus_.get(), sessionPath_, std::move(failed));
        return true;
    }

private:
    using Weak = std::weak_ptr<PortalShortcut>;
    // Allocates a new weak pointer for each registration, because each one is paired with its own
    // deleteWeak.
    gpointer weakSelf() { return new Weak(weak_from_this()); }
    static void deleteWeak(gpointer data) { delete static_cast<Weak*>(data); }
    // Gives null both when the object is gone and when it was stopped, so callers need a single
    // test.
    static std::shared_ptr<PortalShortcut> lock(gpointer data) {
        auto self = static_cast<Weak*>(data)->lock();
        return self && !self->stopped_ ? self : nullptr;
    }

    void appeared(const std::string& owner) {
        seen_ = true;
        portalOwner_ = owner;
        // Must come before the new cancellable is made: it cancels the old one, which may still
        // cover calls to the previous portal.
        forgetSession();
        // A portal without the interface (no backend offers it) says so here.
        cancellable_.reset(g_cancellable_new());
        Weak weak = weak_from_this();
        readPortalVersion(
            bus_.get(), kShortcutsInterface, cancellable_.get(),
            [weak](const GError* error, std::optional<guint32> version) {
                auto self = weak.lock();
                if (!self || self->stopped_) return;
                if (error) {
                    self->unavailable(std::string("the desktop portal has no global shortcuts (") +
                                      error->message + ")");
                    return;
                }
                // A version that is no number leaves the earlier value, which starts at 1.
                if (version) self->version_ = *version;
                self->registerApp();
            });
    }

    void vanished() {
        forgetSession();
        // The watch also reports a name that was absent from the start and could not be started.
        // `seen_` tells that case, which is Unavailable, from a portal that stopped and may
        // return, which is Waiting.
        if (!seen_) {
            unavailable("no desktop portal on the session bus");
            return;
        }
        report({State::Waiting,
                "The desktop’s shortcut service has stopped; Vantarel asks again once it is back."});
    }

    // Newer portals take an unsandboxed program's app id only from the host
    // registry, and only before its first other call.
    // Once for each connection and portal: a second Register is refused.
    void registerApp() {
        // Static, so it outlives this object: a second shortcut on the same connection skips the
        // registration. The key joins both unique names, as in ":1.42 :1.7", so a restarted
        // portal, which has a new name, is registered with again.
        static std::set<std::string> registered;
        const gchar* unique = g_dbus_connection_get_unique_name(bus_.get());
        const std::string key = std::string(unique ? unique : "") + " " + portalOwner_;
        if (!registered.insert(key).second) return createSession();
        Weak weak = weak_from_this();
        registerPortalApp(bus_.get(), kPortalAppId, cancellable_.get(), [weak] {
            auto self = weak.lock();
            if (self && !self->stopped_) self->createSession();
        });
    }

    // The shortcut goes in CreateSession's options too: the interface's first
    // form, which portals that bind from there answer with it listed.
    void createSession() {
        // The request token is new each time, while the session token is constant, so the
        // session's path can be worked out before the portal replies.
        const std::string token = portalToken();
        // Listening before asking: the portal may close the session at once.
        listenForClose(portalHandlePath(bus_.get(), "session", kPortalSessionToken));
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token",
                              g_variant_new_string(kPortalSessionToken));
        g_variant_builder_add(&options, "{sv}", "shortcuts", portalShortcuts(chord_));
        ask("CreateSession", g_variant_new("(a{sv})", &options), token,
            &PortalShortcut::sessionCreated);
    }

    void sessionCreated(const PortalResponse& response) {
        if (!succeeded(response, "CreateSession")) return;
        const std::string handle = portalSessionHandle(response.results.get());
        // A portal may pick another path than the one predicted; later calls and the Closed
        // subscription must then use that one.
        if (!handle.empty() && handle != sessionPath_) listenForClose(handle);
        // Binding may show the desktop's settings: only when the user chose
        // new keys or the desktop does not have ours yet.
        if (userChanged_) return bind();
        // Results that already hold our shortcut end the chain here, without a ListShortcuts or
        // BindShortcuts call.
        if (const auto trigger = portalBoundTrigger(response.results.get())) return active(*trigger);
        list();
    }

    void list() {
        const std::string token = portalToken();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        ask("ListShortcuts", g_variant_new("(oa{sv})", sessionPath_.c_str(), &options), token,
            &PortalShortcut::listed);
    }

    // A failed or cancelled listing is not reported. It counts as not bound and leads to bind,
    // which reports its own failure. The code is tested for presence first, since it is unset when
    // the call itself failed.
    void listed(const PortalResponse& response) {
        const auto trigger = response.code && *response.code == 0
                                 ? portalBoundTrigger(response.results.get())
                                 : std::nullopt;
        if (trigger) active(*trigger);
        else bind();
    }

    // Reached after CreateSession when the user chose new keys, or else after a listing without
    // our shortcut.
    void bind() {
        const std::string token = portalToken();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        ask("BindShortcuts",
            g_variant_new("(o@a(sa{sv})sa{sv})", sessionPath_.c_str(), portalShortcuts(chord_), "",
                          &options),
            token, &PortalShortcut::shortcutsBound);
    }

    void shortcutsBound(const PortalResponse& response) {
        if (!succeeded(response, "BindShortcuts")) return;
        // A success code alone is not enough: the shortcut counts as bound when the results list
        // it.
        const auto trigger = portalBoundTrigger(response.results.get());
        if (!trigger) {
            refused("the results do not hold it");
            return;
        }
        // Told once: a session asked for again keeps what was bound.
        userChanged_ = false;
        active(*trigger);
    }

    // Also used when the trigger changes later. `bound_` is set before the report, so a status
    // callback that calls configure at once finds it true.
    void active(const std::string& trigger) {
        bound_ = true;
        report({State::Active, "", trigger});
    }

    // Whether the portal did what was asked; tells the user when not.
    bool succeeded(const PortalResponse& response, const char* method) {
        // Without a code the method call itself failed. A missing interface or method means that
        // the desktop cannot do this at all, while other errors count as a refusal.
        if (!response.code) {
            const std::string detail = std::string(method) + " failed: " + response.error;
            if (response.methodMissing) unavailable("the desktop portal's " + detail);
            else refused(detail);
            return false;
        }
        // Code 1 is the user's cancellation; other nonzero codes are reported as a refusal.
        if (*response.code != 0) {
            refused(std::string(method) + (*response.code == 1 ? " was cancelled" : " was refused"));
            return false;
        }
        return true;
    }

    void ask(const char* method, GVariant* parameters, const std::string& token,
             void (PortalShortcut::*then)(const PortalResponse&)) {
        Weak weak = weak_from_this();
        // Replaces the previous request, so one is in flight at a time. The response handlers get
        // here from inside the old request's callback, which is allowed: that request is already
        // finished, so destroying it sends no Close.
        request_ = std::make_unique<PortalRequest>(
            bus_.get(), kShortcutsInterface, method, parameters, token,
            [weak, then](PortalResponse response) {
                auto self = weak.lock();
                if (self && !self->stopped_) ((*self).*then)(response);
            });
    }

    void listenForClose(const std::string& path) {
        if (closedId_) g_dbus_connection_signal_unsubscribe(bus_.get(), closedId_);
        // The path changes together with the subscription, so onActivated and onChanged compare
        // against the session being listened to.
        sessionPath_ = path;
        closedId_ = g_dbus_connection_signal_subscribe(
            bus_.get(), kPortalBusName, kSessionInterface, "Closed", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               gpointer data) {
                if (auto self = lock(data)) self->sessionClosed();
            },
            weakSelf(), &deleteWeak);
    }

    void sessionClosed() {
        // Comes before the timer is set, because it also clears `reopen_` and would remove a timer
        // set earlier.
        forgetSession();
        report({State::Waiting, "The desktop ended Vantarel’s shortcut session; Vantarel asks again."});
        reopen_.reset(g_timeout_add_full(
            G_PRIORITY_DEFAULT, kReopenDelayMs,
            [](gpointer data) -> gboolean {
                if (auto self = lock(data)) {
                    // The source ends with this callback, so its id is dropped first; otherwise a
                    // later reset would remove an id that GLib no longer has.
                    self->reopen_.forget();
                    // The portal is still the same one, so the version and the registration are
                    // not asked for again.
                    self->createSession();
                }
                return G_SOURCE_REMOVE;
            },
            weakSelf(), &deleteWeak));
    }

    static void onActivated(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer data) {
        auto self = lock(data);
        if (!self) return;
        const auto activation = portalActivation(parameters);
        // The signal comes from the portal's common object path, so the session and the shortcut
        // id inside it decide whether it is ours.
        if (!activation || !self->bound_ || self->sessionPath_ != activation->session ||
            activation->id != kPortalShortcutId)
            return;
        platform::KeyEvent event;
        // The event carries the chord asked for, even if the desktop has bound the shortcut to
        // other keys.
        event.code = self->chord_.code;
        event.modifiers = self->chord_.modifiers;
        event.activationToken = activation->activationToken;
        // The handler may drop the token; keep the callable alive.
        auto handler = self->handler_;
        if (handler) handler(event);
    }

    // Keys changed in the desktop's settings: the new trigger is told.
    static void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar*, GVariant* parameters, gpointer data) {
        auto self = lock(data);
        if (!self) return;
        const auto changed = portalShortcutsChanged(parameters);
        if (!changed || !self->bound_ || self->sessionPath_ != changed->session) return;
        // A change that brings no trigger for our shortcut leaves the last reported status
        // standing.
        if (changed->trigger) self->active(*changed->trigger);
    }

    // Clears the local side and can be called repeatedly. Cancelling ends a version read or
    // registration under way, and dropping an unfinished request closes it at the portal. The
    // session itself is not closed here; stop does that.
    void forgetSession() {
        if (cancellable_) g_cancellable_cancel(cancellable_.get());
        request_.reset();
        reopen_.reset();
        if (closedId_) g_dbus_connection_signal_unsubscribe(bus_.get(), closedId_);
        closedId_ = 0;
        sessionPath_.clear();
        bound_ = false;
    }

    // The portal answered but did not bind: the keys may well be free.
    void refused(const std::string& detail) {
        const std::string text = chordText(chord_);
        std::fprintf(stderr, "vantarel: the desktop portal did not bind the global shortcut %s: %s\n",
                     text.c_str(), detail.c_str());
        // The state is Taken, and the cause tells this case from keys held by another program.
        report({State::Taken, "The desktop did not give Vantarel the shortcut " + text + ".", "",
                Cause::PortalRefused});
    }

    void unavailable(const std::string& detail) {
        std::fprintf(stderr, "vantarel: %s\n", detail.c_str());
        report({State::Unavailable, "This desktop lets no program have a shortcut of its own.", "",
                Cause::NoPortal});
    }

    void report(const platform::ShortcutStatus& status) {
        if (stopped_) return;
        // Repeats are dropped: a second Active with the same trigger is not told again. The cause
        // is not compared, so a status differing just in its cause counts as a repeat.
        if (last_ && last_->state == status.state && last_->reason == status.reason &&
            last_->trigger == status.trigger)
            return;
        // Stored before the callback, so a report made from inside it is compared with this
        // status. The callable is copied because the callback may lead to its owner being dropped.
        last_ = status;
        auto callback = status_;
        if (callback) callback(status);
    }

    GObjectPtr<GDBusConnection> bus_;
    platform::Chord chord_;
    bool userChanged_;  // BindShortcuts even where the desktop kept ours
    // Stays at 1 until a portal names its version, which keeps configure from calling a method
    // that came with version 2.
    guint32 version_ = 1;
    std::function<void(const platform::KeyEvent&)> handler_;
    std::function<void(const platform::ShortcutStatus&)> status_;
    guint watchId_ = 0;
    guint activatedId_ = 0;
    guint changedId_ = 0;
    guint closedId_ = 0;
    // Covers the version read and the registration; a new one is made each time the portal
    // appears, as a cancelled one stays cancelled.
    GObjectPtr<GCancellable> cancellable_;
    std::unique_ptr<PortalRequest> request_;
    // The session asked for or had, even before the portal confirms it.
    std::string sessionPath_;
    bool bound_ = false;
    bool seen_ = false;  // the portal was on the bus since start
    std::string portalOwner_;  // the portal's unique name while it is there
    bool stopped_ = false;
    SourceId reopen_;
    std::optional<platform::ShortcutStatus> last_;
};

// The caller's handle: destroying it stops the shortcut. A callback running at that moment holds
// its own strong pointer, so the object lives until that callback returns.
class PortalToken final : public platform::MonitorToken {
public:
    explicit PortalToken(std::shared_ptr<PortalShortcut> shortcut)
        : shortcut_(std::move(shortcut)) {}
    ~PortalToken() override { shortcut_->stop(); }
    bool configureInDesktop(std::function<void()> failed) override {
        return shortcut_->configure(std::move(failed));
    }

private:
    std::shared_ptr<PortalShortcut> shortcut_;
};

}  // namespace

std::unique_ptr<platform::MonitorToken> bindPortalShortcut(
    GDBusConnection* bus, const platform::Chord& chord, bool userChanged,
    std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status) {
    auto shortcut = std::make_shared<PortalShortcut>(bus, chord, userChanged, std::move(handler),
                                                     std::move(status));
    // The status callback hears Waiting during this call, before the caller has the token in hand.
    shortcut->start();
    return std::make_unique<PortalToken>(std::move(shortcut));
}

}  // namespace vantarel::gtkshell
