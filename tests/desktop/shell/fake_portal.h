#pragma once
#include <gio/gio.h>

#include <deque>
#include <string>
#include <vector>

// A stand-in for the desktop portal's org.freedesktop.portal.GlobalShortcuts
// on its own bus connection: CreateSession, BindShortcuts and ListShortcuts
// answer through Request objects' Response signals and sessions are Session
// objects, at the paths the portal documents. It records what it was asked,
// can refuse sessions and binds, emit Activated, close a session, and leave
// and come back like a restarting portal. Optionally it binds from
// CreateSession's options (the interface's first form), keeps bindings by
// session token as a desktop's shortcut store does, offers
// ConfigureShortcuts (version 2) and the host app registry.
class FakePortal {
public:
    struct Shortcut {
        std::string id;
        std::string description;
        std::string preferredTrigger;
    };
    struct Session {
        std::string path;
        std::string owner;  // the unique name that created it
        std::string token;  // its session_handle_token
        bool open = true;
        std::vector<Shortcut> offered;    // in CreateSession's options
        std::vector<Shortcut> shortcuts;  // as last bound
    };
    struct Bind {
        std::string session;
        std::string parentWindow;
        std::vector<Shortcut> shortcuts;
    };

    // `globalShortcuts` false: a portal that offers other interfaces only.
    explicit FakePortal(bool globalShortcuts = true);
    ~FakePortal();
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // Takes org.freedesktop.portal.Desktop on a new connection (waits until
    // the bus confirms).
    bool start();
    // Drops the connection, and with it the name and every object, as a
    // portal that ends does (waits until the name is gone).
    bool stop();

    // Emits Activated for `id` in every open session that bound it, with
    // `token` as activation_token (none when empty); gives how many.
    int activate(const std::string& id, const std::string& token);
    // The portal ends a session: Closed, and the object goes.
    bool closeSession(const std::string& path);
    // Sends the Responses held back while `holdResponses` was set.
    void releaseResponses();

    // How BindShortcuts answers: the Response code (0 binds).
    guint32 bindResponse = 0;
    // How CreateSession answers (0 creates).
    guint32 createResponse = 0;
    // The interface's version: 2 adds ConfigureShortcuts.
    guint32 version = 1;
    // Binds the shortcuts in CreateSession's options and lists them in its reply.
    bool firstForm = false;
    // Keeps what was bound under the session token, for later sessions with it.
    bool keepsBindings = false;
    // Offers org.freedesktop.host.portal.Registry (set before start).
    bool registry = false;
    // ConfigureShortcuts tells ShortcutsChanged with this trigger; "": nothing.
    std::string configuredTrigger;
    // Answers success without the shortcuts asked for.
    bool omitShortcuts = false;
    // What the results say triggers each bound shortcut.
    std::string triggerDescription = "Logo+Shift+L";
    // Keeps Responses back until releaseResponses.
    bool holdResponses = false;

    const std::vector<Session>& sessions() const { return sessions_; }
    const std::vector<Bind>& binds() const { return binds_; }
    // Requests the client closed before their Response.
    const std::vector<std::string>& closedRequests() const { return closedRequests_; }
    int listCalls() const { return listCalls_; }
    // "Interface.Method" of every call, in order (the interface's last element).
    const std::vector<std::string>& calls() const { return calls_; }
    // App ids given to Registry.Register.
    const std::vector<std::string>& registered() const { return registered_; }
    GDBusConnection* connection() const { return connection_; }

    // Everything recorded, as JSON: {"sessions": [...], "binds": [...], ...}.
    std::string recordJson() const;

    struct Pending {
        std::string requestPath;
        std::string destination;
        guint32 code;
        GVariant* results;  // owned
    };

private:
    static const GDBusInterfaceVTable* vtable();
    static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError**, gpointer self);
    void createSession(const std::string& sender, GVariant* parameters,
                       GDBusMethodInvocation* invocation);
    void bindShortcuts(const std::string& sender, GVariant* parameters,
                       GDBusMethodInvocation* invocation);
    void listShortcuts(const std::string& sender, GVariant* parameters,
                       GDBusMethodInvocation* invocation);
    void configureShortcuts(const std::string& sender, GVariant* parameters,
                            GDBusMethodInvocation* invocation);
    GVariant* listed(const std::vector<Shortcut>& shortcuts) const;
    // Exports a Request at the path `options` asks for and returns it to the
    // caller; the Response follows (or waits while holdResponses).
    void answer(const std::string& sender, GVariant* options, GDBusMethodInvocation* invocation,
                guint32 code, GVariant* results);
    void respond(Pending pending);
    Session* findSession(const std::string& path, const std::string& sender);
    void forgetObject(const std::string& path);
    std::string handlePath(const std::string& sender, const char* kind, GVariant* options,
                           const char* key);

    bool globalShortcuts_;
    GDBusConnection* connection_ = nullptr;
    std::vector<guint> objects_;
    std::vector<std::pair<std::string, guint>> dynamicObjects_;
    bool owned_ = false;
    int counter_ = 0;
    std::vector<Session> sessions_;
    std::vector<Bind> binds_;
    std::vector<std::string> closedRequests_;
    int listCalls_ = 0;
    std::vector<std::string> calls_;
    std::vector<std::string> registered_;
    std::vector<std::pair<std::string, std::vector<Shortcut>>> kept_;
    std::deque<Pending> pending_;
};
