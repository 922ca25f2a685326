/*
 * Plays the desktop portal on a bus connection of its own. onMethodCall records each call and
 * hands it to a handler; creating, binding and listing return a request path at once, and answer
 * then has the outcome sent as a Response signal, or parks it in pending_ while holdResponses is
 * set. Closed sessions stay in sessions_, marked as not open, so recordJson can still report them.
 * Request and session objects are tracked in dynamicObjects_ until they are forgotten. The
 * registry setting must be chosen before start, and calls are served only while the main loop
 * runs.
 */
#include "fake_portal.h"

#include <algorithm>
#include <cstdio>

#include "main_loop.h"

namespace {

constexpr const char* kBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

// Describes every interface the portal can offer; start exports only those its settings ask for.
// ConfigureShortcuts is declared for every version, so its handler has to check the version
// itself.
constexpr const char* kXml = R"xml(
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o" name="session_handle"/><arg type="a(sa{sv})" name="shortcuts"/>
    </signal>
    <method name="ConfigureShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register">
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response"><arg type="u" name="response"/><arg type="a{sv}" name="results"/></signal>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}" name="details"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Trash">
    <property name="version" type="u" access="read"/>
  </interface>
</node>)xml";

// The XML is parsed on the first call and kept for the life of the process. The result belongs to
// that node, so callers must not release it.
GDBusInterfaceInfo* interfaceInfo(const char* name) {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    return g_dbus_node_info_lookup_interface(node, name);
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::vector<FakePortal::Shortcut> readShortcuts(GVariant* list) {
    std::vector<FakePortal::Shortcut> out;
    // A null or differently typed list counts as empty. createSession relies on this when the
    // options hold no shortcuts.
    if (!list || !g_variant_is_of_type(list, G_VARIANT_TYPE("a(sa{sv})"))) return out;
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
        const gchar* id = nullptr;
        GVariant* properties = nullptr;
        // The id is borrowed from the list, while @ hands out a reference to the properties, which
        // is released at the end of each round.
        g_variant_get_child(list, i, "(&s@a{sv})", &id, &properties);
        FakePortal::Shortcut shortcut{id, "", ""};
        const gchar* text = nullptr;
        // The text is borrowed from the properties, so it is copied into the shortcut before they
        // are released. A missing key leaves the field empty.
        if (g_variant_lookup(properties, "description", "&s", &text)) shortcut.description = text;
        if (g_variant_lookup(properties, "preferred_trigger", "&s", &text))
            shortcut.preferredTrigger = text;
        out.push_back(shortcut);
        g_variant_unref(properties);
    }
    return out;
}

std::string shortcutsJson(const std::vector<FakePortal::Shortcut>& shortcuts) {
    std::string out = "[";
    for (const auto& s : shortcuts) {
        // The string starts as "[", so more than one character means that an item has already been
        // written.
        if (out.size() > 1) out += ", ";
        out += "{\"id\": " + jsonString(s.id) + ", \"description\": " + jsonString(s.description) +
               ", \"preferred_trigger\": " + jsonString(s.preferredTrigger) + "}";
    }
    return out + "]";
}

}  // namespace

FakePortal::FakePortal(bool globalShortcuts) : globalShortcuts_(globalShortcuts) {}

FakePortal::~FakePortal() { stop(); }

// A second call does not connect again but repeats the earlier result. After a failure to get the
// name, stop has to come before another attempt.
bool FakePortal::start() {
    if (connection_) return owned_;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A private connection instead of GLib's shared one gives the portal its own unique name and
    // lets stop close it without cutting off other users of the bus in the same process.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!connection_) return false;
    // Without global shortcuts the portal still owns its name and path but offers only the Trash
    // interface, so a client meets a portal that lacks the feature and not a missing portal.
    const char* main = globalShortcuts_ ? kShortcutsInterface : "org.freedesktop.portal.Trash";
    objects_.push_back(g_dbus_connection_register_object(connection_, kPath, interfaceInfo(main),
                                                         vtable(), this, nullptr, nullptr));
    // As the portal does, a session ends with the connection that made it.
    g_dbus_connection_signal_subscribe(
        connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* parameters, gpointer data) {
            const gchar* name = nullptr;
            const gchar* newOwner = nullptr;
            g_variant_get(parameters, "(&s&s&s)", &name, nullptr, &newOwner);
            // An empty new owner means that the name has left the bus. Names that appear or change
            // hands end no session.
            if (*newOwner) return;
            auto* self = static_cast<FakePortal*>(data);
            for (auto& session : self->sessions_) {
                if (session.owner != name || !session.open) continue;
                session.open = false;
                // The session stays on record as closed; only its exported object goes away.
                self->forgetObject(session.path);
            }
        },
        this, nullptr);
    // Shares the path of the main interface. It is exported only here, so setting registry after
    // start has no effect on a running portal.
    if (registry)
        objects_.push_back(g_dbus_connection_register_object(
            connection_, kPath, interfaceInfo("org.freedesktop.host.portal.Registry"), vtable(),
            this, nullptr, nullptr));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kBusName, 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "fake portal: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    // Only 1 makes this connection the primary owner. On any other answer the connection stays
    // open until stop.
    owned_ = result == 1;
    return owned_;
}

// Leaves the bus and waits until the name is seen to be free. Sessions and kept bindings survive,
// so a later start behaves like a restarted portal that remembers its store.
bool FakePortal::stop() {
    if (!connection_) return true;
    // Held responses are dropped unsent, and each gives back the reference that answer took.
    for (auto& pending : pending_) g_variant_unref(pending.results);
    pending_.clear();
    for (auto& session : sessions_) session.open = false;
    // Closing the connection releases the name and all exported objects at once, so the lists
    // below only need clearing.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
    objects_.clear();
    dynamicObjects_.clear();
    // Read before the flag is reset. If the name was never owned, another process may hold it, and
    // waiting for it to vanish could not succeed.
    const bool wasOwned = owned_;
    owned_ = false;
    if (!wasOwned) return true;
    // Gone once the bus says no one owns the name.
    bool vanished = false;
    // The watch also reports a name that has no owner when it starts, so it does not matter
    // whether the name goes before or after this call.
    guint watch = g_bus_watch_name(
        G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; },
        &vanished, nullptr);
    // The callback runs from the main loop, so the loop has to be pumped while waiting.
    const bool ok = pumpUntil([&] { return vanished; });
    g_bus_unwatch_name(watch);
    return ok;
}

// Builds the path of a request or session object. Sender ":1.42", kind "request" and token "abc"
// give /org/freedesktop/portal/desktop/request/1_42/abc, which a client can work out before it
// calls. Without a token the last part is "fake" and the next counter value.
std::string FakePortal::handlePath(const std::string& sender, const char* kind, GVariant* options,
                                   const char* key) {
    // Only a leading colon is cut off. The dots become underscores because an object path may not
    // contain them.
    std::string escaped = sender.substr(sender.rfind(':') == 0 ? 1 : 0);
    std::replace(escaped.begin(), escaped.end(), '.', '_');
    const gchar* token = nullptr;
    std::string chosen = g_variant_lookup(options, key, "&s", &token)
                             ? std::string(token)
                             : "fake" + std::to_string(++counter_);
    return std::string(kPath) + "/" + kind + "/" + escaped + "/" + chosen;
}

// Starts the request that stands for a call. The object is exported first, then its path is
// returned, and only then may the Response follow, so the caller knows the handle before the
// outcome arrives. Takes over a floating results value.
void FakePortal::answer(const std::string& sender, GVariant* options,
                        GDBusMethodInvocation* invocation, guint32 code, GVariant* results) {
    const std::string path = handlePath(sender, "request", options, "handle_token");
    dynamicObjects_.emplace_back(
        path, g_dbus_connection_register_object(connection_, path.c_str(),
                                                interfaceInfo("org.freedesktop.portal.Request"),
                                                vtable(), this, nullptr, nullptr));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    // A held response outlives this call, so it needs a real reference. Copies of a Pending share
    // this one, and it must be released exactly once: by respond, by Close on the request or by
    // stop.
    Pending pending{path, sender, code, g_variant_ref_sink(results)};
    if (holdResponses) pending_.push_back(pending);
    else respond(pending);
}

// Sends one outcome and ends the request. The signal takes its own reference to the results, so
// the one held by pending is released afterwards, and the request object is then removed.
void FakePortal::respond(Pending pending) {
    // Unicast to the caller, as the portal sends its Responses.
    g_dbus_connection_emit_signal(connection_, pending.destination.c_str(),
                                  pending.requestPath.c_str(), "org.freedesktop.portal.Request",
                                  "Response",
                                  g_variant_new("(u@a{sv})", pending.code, pending.results),
                                  nullptr);
    g_variant_unref(pending.results);
    forgetObject(pending.requestPath);
}

void FakePortal::releaseResponses() {
    while (!pending_.empty()) {
        // Taken off the queue before it is sent, so none goes out twice. The oldest held response
        // goes first.
        Pending next = pending_.front();
        pending_.pop_front();
        respond(next);
    }
}

// Withdraws the object exported at this path; an unknown path changes nothing. It returns right
// after the erase, which makes the iterator invalid.
void FakePortal::forgetObject(const std::string& path) {
    for (auto it = dynamicObjects_.begin(); it != dynamicObjects_.end(); ++it) {
        if (it->first != path) continue;
        g_dbus_connection_unregister_object(connection_, it->second);
        dynamicObjects_.erase(it);
        return;
    }
}

// The sender must match as well as the path, so one client cannot use another's session, and
// closed sessions are not found. The pointer leads into sessions_ and is used only within the call
// that asked for it.
FakePortal::Session* FakePortal::findSession(const std::string& path, const std::string& sender) {
    for (auto& session : sessions_)
        if (session.path == path && session.owner == sender && session.open) return &session;
    return nullptr;
}

// Returns a floating value that the caller passes on. All shortcuts carry the same
// triggerDescription. The %s placeholders insert the text as string values, so quotes in an id or
// description need no escaping.
GVariant* FakePortal::listed(const std::vector<Shortcut>& shortcuts) const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
    for (const auto& shortcut : shortcuts)
        g_variant_builder_add_parsed(&list, "(%s, {'description': <%s>, "
                                     "'trigger_description': <%s>})",
                                     shortcut.id.c_str(), shortcut.description.c_str(),
                                     triggerDescription.c_str());
    return g_variant_builder_end(&list);
}

// Records a session, restores or binds its shortcuts as the settings ask, and answers with
// createResponse.
void FakePortal::createSession(const std::string& sender, GVariant* parameters,
                               GDBusMethodInvocation* invocation) {
    GVariant* options = g_variant_get_child_value(parameters, 0);
    Session session;
    session.path = handlePath(sender, "session", options, "session_handle_token");
    // The last part of the path: "abc" for a path ending in /session/1_42/abc. A generated name
    // therefore serves as the token too.
    session.token = session.path.substr(session.path.rfind('/') + 1);
    session.owner = sender;
    // Gives null if the option is missing or of another type, which then reads as nothing offered.
    GVariant* offered = g_variant_lookup_value(options, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
    session.offered = readShortcuts(offered);
    if (offered) g_variant_unref(offered);
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    // Any other code leaves a session that is on record but closed, with no object on the bus and
    // empty results.
    if (createResponse == 0) {
        dynamicObjects_.emplace_back(
            session.path, g_dbus_connection_register_object(
                              connection_, session.path.c_str(),
                              interfaceInfo("org.freedesktop.portal.Session"), vtable(), this,
                              nullptr, nullptr));
        g_variant_builder_add(&results, "{sv}", "session_handle",
                              g_variant_new_string(session.path.c_str()));
        // The loop does not stop at a match, so the newest entry for a token wins. After binds of
        // A and then B under one token, the session starts with B.
        for (const auto& [token, shortcuts] : kept_)
            if (keepsBindings && token == session.token) session.shortcuts = shortcuts;
        if (firstForm && !session.offered.empty()) {
            // A store that already has them keeps their keys (and triggers).
            if (session.shortcuts.empty()) session.shortcuts = session.offered;
            g_variant_builder_add(&results, "{sv}", "shortcuts", listed(session.shortcuts));
        }
        // Appending is enough, because the lookup above takes the last match.
        if (keepsBindings && !session.shortcuts.empty())
            kept_.emplace_back(session.token, session.shortcuts);
    } else {
        session.open = false;
    }
    // Stored only now because the list takes a copy; later changes to the local session would be
    // lost.
    sessions_.push_back(session);
    answer(sender, options, invocation, createResponse, g_variant_builder_end(&results));
    g_variant_unref(options);
}

// Replaces the session's shortcuts if bindResponse is 0. With any other code the request is still
// answered, but the session keeps what it had and the results are empty.
void FakePortal::bindShortcuts(const std::string& sender, GVariant* parameters,
                               GDBusMethodInvocation* invocation) {
    const gchar* path = nullptr;
    const gchar* parent = nullptr;
    GVariant* list = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&o@a(sa{sv})&s@a{sv})", &path, &list, &parent, &options);
    Bind bind{path, parent, readShortcuts(list)};
    g_variant_unref(list);
    // Recorded before the session is checked, so a refused bind shows up in the record as well.
    binds_.push_back(bind);
    Session* session = findSession(path, sender);
    // A bad session fails the call itself: no request object is made and no Response follows.
    if (!session) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                              "Invalid session");
        g_variant_unref(options);
        return;
    }
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    if (bindResponse == 0) {
        // The new list replaces the old one and is not added to it.
        session->shortcuts = bind.shortcuts;
        if (keepsBindings) kept_.emplace_back(session->token, bind.shortcuts);
        // With omitShortcuts the bind still takes effect and activate finds it, but the Response
        // carries an empty list.
        if (!omitShortcuts) {
            for (const auto& shortcut : bind.shortcuts) {
                g_variant_builder_add_parsed(&shortcuts, "(%s, {'description': <%s>, "
                                             "'trigger_description': <%s>})",
                                             shortcut.id.c_str(), shortcut.description.c_str(),
                                             triggerDescription.c_str());
            }
        }
    }
    // The array builder has a definite type, so it can be ended even when empty. On a refused bind
    // it is not used and must be cleared to free its memory.
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (bindResponse == 0)
        g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&shortcuts));
    else
        g_variant_builder_clear(&shortcuts);
    answer(sender, options, invocation, bindResponse, g_variant_builder_end(&results));
    g_variant_unref(options);
}

void FakePortal::listShortcuts(const std::string& sender, GVariant* parameters,
                               GDBusMethodInvocation* invocation) {
    // Counted before the session is checked, so refused calls are included.
    ++listCalls_;
    const gchar* path = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&o@a{sv})", &path, &options);
    Session* session = findSession(path, sender);
    if (!session) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                              "Invalid session");
        g_variant_unref(options);
        return;
    }
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&results, "{sv}", "shortcuts", listed(session->shortcuts));
    // Listing succeeds for any open session of the caller, whatever bindResponse says.
    answer(sender, options, invocation, 0, g_variant_builder_end(&results));
    g_variant_unref(options);
}

void FakePortal::configureShortcuts(const std::string& sender, GVariant* parameters,
                                    GDBusMethodInvocation* invocation) {
    const gchar* path = nullptr;
    const gchar* parent = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&o&s@a{sv})", &path, &parent, &options);
    // The path and parent are borrowed from the parameters and not from the options, so they stay
    // valid after this.
    g_variant_unref(options);
    Session* session = findSession(path, sender);
    // An older portal would not know the method, so it gets the error for an unknown method
    // although the XML declares it. A session that is not found gets the same answer.
    if (version < 2 || !session) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No ConfigureShortcuts here");
        return;
    }
    // The reply goes out before the signal, so the caller sees its call succeed and then learns of
    // the new keys.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // As the desktop does once the user picked other keys in its dialog.
    if (configuredTrigger.empty()) return;
    // Set for the whole portal, so later lists and binds of every session show the new trigger.
    triggerDescription = configuredTrigger;
    g_dbus_connection_emit_signal(connection_, sender.c_str(), kPath, kShortcutsInterface,
                                  "ShortcutsChanged",
                                  g_variant_new("(o@a(sa{sv}))", path, listed(session->shortcuts)),
                                  nullptr);
}

// Sends Activated to the owner of each open session that bound the id and returns how many were
// told. The result is 0 if none bound it or the portal is not running.
int FakePortal::activate(const std::string& id, const std::string& token) {
    if (!connection_) return 0;
    int count = 0;
    for (const auto& session : sessions_) {
        if (!session.open) continue;
        const bool bound = std::any_of(session.shortcuts.begin(), session.shortcuts.end(),
                                       [&](const Shortcut& s) { return s.id == id; });
        if (!bound) continue;
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // An empty token leaves the option out altogether instead of sending an empty string.
        if (!token.empty())
            g_variant_builder_add(&options, "{sv}", "activation_token",
                                  g_variant_new_string(token.c_str()));
        // GLib counts in microseconds, the signal in milliseconds: 5000000 becomes 5000. The
        // 64-bit type is required by the "t" in the format.
        const guint64 timestamp = g_get_monotonic_time() / 1000;
        g_dbus_connection_emit_signal(
            connection_, session.owner.c_str(), kPath, kShortcutsInterface, "Activated",
            g_variant_new("(ost@a{sv})", session.path.c_str(), id.c_str(), timestamp,
                          g_variant_builder_end(&options)),
            nullptr);
        ++count;
    }
    // Signals are only queued when emitted. The flush makes sure they have been written to the bus
    // before the count is returned.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    return count;
}

// Ends a session from the portal's side and tells its owner. Returns false if no open session has
// this path, so a second close sends nothing.
bool FakePortal::closeSession(const std::string& path) {
    for (auto& session : sessions_) {
        if (session.path != path || !session.open) continue;
        session.open = false;
        GVariantBuilder details;
        g_variant_builder_init(&details, G_VARIANT_TYPE_VARDICT);
        g_dbus_connection_emit_signal(connection_, session.owner.c_str(), path.c_str(),
                                      "org.freedesktop.portal.Session", "Closed",
                                      g_variant_new("(a{sv})", &details), nullptr);
        // Removed after the signal, which is sent in the name of this path.
        forgetObject(path);
        return true;
    }
    return false;
}

void FakePortal::onMethodCall(GDBusConnection*, const gchar* sender, const gchar* path,
                              const gchar* interface, const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    const std::string name = method;
    const std::string iface = interface;
    // Every call is noted before it is handled, so refused ones count too. Only the last part of
    // the interface name is kept, as in "GlobalShortcuts.CreateSession".
    self->calls_.push_back(iface.substr(iface.rfind('.') + 1) + "." + name);
    // The interface is compared along with the method because Request and Session both have a
    // Close.
    if (iface == kShortcutsInterface && name == "CreateSession") {
        self->createSession(sender, parameters, invocation);
    } else if (iface == kShortcutsInterface && name == "BindShortcuts") {
        self->bindShortcuts(sender, parameters, invocation);
    } else if (iface == kShortcutsInterface && name == "ListShortcuts") {
        self->listShortcuts(sender, parameters, invocation);
    } else if (iface == kShortcutsInterface && name == "ConfigureShortcuts") {
        self->configureShortcuts(sender, parameters, invocation);
    } else if (iface == "org.freedesktop.host.portal.Registry" && name == "Register") {
        const gchar* app = nullptr;
        g_variant_get(parameters, "(&s@a{sv})", &app, nullptr);
        // The id is borrowed from the parameters and copied into the list here.
        self->registered_.push_back(app);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (iface == "org.freedesktop.portal.Request" && name == "Close") {
        self->closedRequests_.push_back(path);
        auto& pending = self->pending_;
        // If the response is still held, closing the request drops it and its reference, so
        // releaseResponses will not send it. The loop ends at the erase, which makes the iterator
        // invalid.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->requestPath != path) continue;
            g_variant_unref(it->results);
            pending.erase(it);
            break;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self->forgetObject(path);
    } else if (iface == "org.freedesktop.portal.Session" && name == "Close") {
        // The client ended the session itself, so no Closed signal is sent back.
        for (auto& session : self->sessions_)
            if (session.path == path) session.open = false;
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self->forgetObject(path);
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No such method %s", method);
    }
}

// version is the only property the XML declares, so its name is not checked. GlobalShortcuts
// reports the configured version, the other interfaces report 1.
GVariant* FakePortal::onGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                    const gchar* interface, const gchar*, GError**, gpointer data) {
    const bool shortcuts = std::string(interface) == kShortcutsInterface;
    return g_variant_new_uint32(shortcuts ? static_cast<FakePortal*>(data)->version : 1);
}

// One static table serves all interfaces, which is why onMethodCall has to tell them apart by
// name.
const GDBusInterfaceVTable* FakePortal::vtable() {
    static const GDBusInterfaceVTable table = {&FakePortal::onMethodCall,
                                               &FakePortal::onGetProperty, nullptr, {}};
    return &table;
}

// Writes the record by hand in a fixed key order. Before any call it reads {"sessions": [],
// "binds": [], "closed_requests": 0, "list_calls": 0, "calls": []}.
std::string FakePortal::recordJson() const {
    std::string out = "{\"sessions\": [";
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const auto& s = sessions_[i];
        // The std::string is needed because two plain character pointers cannot be added. The
        // separator is empty for the first item.
        out += (i ? ", " : "") + std::string("{\"path\": ") + jsonString(s.path) +
               ", \"owner\": " + jsonString(s.owner) + ", \"token\": " + jsonString(s.token) +
               ", \"offered\": " + shortcutsJson(s.offered) + ", \"open\": " +
               (s.open ? "true" : "false") + ", \"shortcuts\": " + shortcutsJson(s.shortcuts) +
               "}";
    }
    out += "], \"binds\": [";
    for (std::size_t i = 0; i < binds_.size(); ++i) {
        const auto& b = binds_[i];
        out += (i ? ", " : "") + std::string("{\"session\": ") + jsonString(b.session) +
               ", \"parent_window\": " + jsonString(b.parentWindow) +
               ", \"shortcuts\": " + shortcutsJson(b.shortcuts) + "}";
    }
    out += "], \"closed_requests\": " + std::to_string(closedRequests_.size()) +
           ", \"list_calls\": " + std::to_string(listCalls_) + ", \"calls\": [";
    for (std::size_t i = 0; i < calls_.size(); ++i) out += (i ? ", " : "") + jsonString(calls_[i]);
    return out + "]}";
}
