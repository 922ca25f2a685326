// The stand-in desktop portal as a program of its own, for the end-to-end
// tests: takes org.freedesktop.portal.Desktop on the session bus with the
// GlobalShortcuts interface (or, with --no-global-shortcuts, without it),
// prints "ready" once it owns the name and serves until SIGTERM or Quit.
// --first-form binds from CreateSession's options, --keeps-bindings keeps
// bindings by session token, --version2 offers ConfigureShortcuts and
// --registry the host app registry (FakePortal's settings of those names).
//
// Tests steer it through /test/FakePortal, interface test.FakePortal:
//   Record() -> s             what it was asked, as JSON (FakePortal::recordJson)
//   Activate(s id, s token) -> (u sessions, t at)
//                             emits Activated for `id` in every session that
//                             bound it; `at` is CLOCK_MONOTONIC in ns just before
//   SetBindResponse(u code)   the Response code of later binds (0 binds)
//   Quit()                    ends the portal, as a crash or restart would
#include <glib-unix.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include "fake_portal.h"

namespace {

constexpr const char* kControlXml = R"xml(
<node>
  <interface name="test.FakePortal">
    <method name="Record"><arg type="s" name="json" direction="out"/></method>
    <method name="Activate">
      <arg type="s" name="id" direction="in"/><arg type="s" name="token" direction="in"/>
      <arg type="u" name="sessions" direction="out"/><arg type="t" name="at" direction="out"/>
    </method>
    <method name="SetBindResponse"><arg type="u" name="code" direction="in"/></method>
    <method name="Quit"/>
  </interface>
</node>)xml";

struct Program {
    FakePortal* portal;
    GMainLoop* loop;
};

guint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return guint64(now.tv_sec) * 1000000000u + guint64(now.tv_nsec);
}

void onControl(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* program = static_cast<Program*>(data);
    if (g_str_equal(method, "Record")) {
        const std::string json = program->portal->recordJson();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", json.c_str()));
    } else if (g_str_equal(method, "Activate")) {
        const gchar* id = nullptr;
        const gchar* token = nullptr;
        g_variant_get(parameters, "(&s&s)", &id, &token);
        const guint64 at = monotonicNs();
        const int sessions = program->portal->activate(id, token);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ut)", guint32(sessions), at));
    } else if (g_str_equal(method, "SetBindResponse")) {
        g_variant_get(parameters, "(u)", &program->portal->bindResponse);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (g_str_equal(method, "Quit")) {
        g_dbus_method_invocation_return_value(invocation, nullptr);
        g_main_loop_quit(program->loop);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], flag) == 0) return true;
        return false;
    };
    FakePortal portal(!given("--no-global-shortcuts"));
    portal.firstForm = given("--first-form");
    portal.keepsBindings = given("--keeps-bindings");
    portal.registry = given("--registry");
    if (given("--version2")) portal.version = 2;
    if (!portal.start()) {
        std::fprintf(stderr, "fake_portal: cannot own the portal's name\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Program program{&portal, loop};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kControlXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&onControl, nullptr, nullptr, {}};
    g_dbus_connection_register_object(portal.connection(), "/test/FakePortal", node->interfaces[0],
                                      &vtable, &program, nullptr, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    g_unix_signal_add(
        SIGTERM,
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    // Gone from the bus before the process ends, so the tests see it leave.
    portal.stop();
    g_main_loop_unref(loop);
    g_dbus_node_info_unref(node);
    return 0;
}
