#include "platform/gtk/gtk_environment.h"

#include <cstring>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

// Set for this start of the program only; a child must not take them over.
constexpr const char* kOwnVariables[] = {
    "VANTAREL_TEST_SOCKET",
    "DESKTOP_STARTUP_ID",
    "XDG_ACTIVATION_TOKEN",
};

GStrvPtr& remembered() {
    static GStrvPtr environment;
    return environment;
}

std::string nameOf(const char* entry) { return std::string(entry, std::strcspn(entry, "=")); }

}  // namespace

void rememberUserEnvironment() {
    char** environment = g_get_environ();
    for (const char* name : kOwnVariables) environment = g_environ_unsetenv(environment, name);
    remembered().reset(environment);
}

char** userEnvironment() {
    if (!remembered()) rememberUserEnvironment();
    return remembered().get();
}

std::optional<std::string> userVariable(const std::string& name) {
    const char* value = g_environ_getenv(userEnvironment(), name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

void useUserEnvironment(GAppLaunchContext* context) {
    char** user = userEnvironment();
    GStrvPtr current(g_get_environ());
    // The context starts from our current environment: take back what we
    // added and put back what we changed.
    for (char** entry = current.get(); *entry; ++entry) {
        const std::string name = nameOf(*entry);
        if (!g_environ_getenv(user, name.c_str())) g_app_launch_context_unsetenv(context, name.c_str());
    }
    for (char** entry = user; *entry; ++entry) {
        const std::string name = nameOf(*entry);
        if (name.size() == std::strlen(*entry)) continue;  // no "=": not a variable
        const char* value = *entry + name.size() + 1;
        const char* now = g_environ_getenv(current.get(), name.c_str());
        if (!now || std::strcmp(now, value) != 0) {
            g_app_launch_context_setenv(context, name.c_str(), value);
        }
    }
}

}  // namespace vantarel::gtk
