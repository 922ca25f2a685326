/*
 * Starts the first step of a launch plan whose program is installed and reports which step that
 * was and whether it started. A step is first resolved, to an executable path for a process or to
 * a GAppInfo for the other kinds, and passed over when nothing is found. The resolved step then
 * either spawns a process or has GIO launch the application with a list of URIs. Errors travel
 * back as optional text, where an empty optional means success.
 */
#include "platform/gtk/gtk_launcher.h"

#include <gtk/gtk.h>

#include <optional>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_app_lookup.h"
#include "platform/gtk/gtk_environment.h"
#include "platform/gtk/gtk_spawn.h"

namespace vantarel::gtk {
namespace {

using Kind = platform::LaunchStep::Kind;

// With a display, the desktop learns of the start (busy cursor, activation
// token for the new window); without one (tests) a plain context will do.
GObjectPtr<GAppLaunchContext> launchContext() {
    GdkDisplay* display = gdk_display_get_default();
    GAppLaunchContext* context = display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
                                         : g_app_launch_context_new();
    useUserEnvironment(context);
    return GObjectPtr<GAppLaunchContext>(context);
}

std::optional<std::string> launchApplication(GAppInfo* app, const std::vector<std::string>& uris) {
    GList* list = nullptr;
    // Walking backwards while prepending keeps the order: for {a, b}, b goes in first and a lands
    // before it. The nodes only borrow the text of `uris`, so g_list_free() releases the nodes
    // alone and `uris` must live through the launch.
    for (auto uri = uris.rbegin(); uri != uris.rend(); ++uri) {
        list = g_list_prepend(list, const_cast<char*>(uri->c_str()));
    }
    auto context = launchContext();
    GError* error = nullptr;
    const bool started = g_app_info_launch_uris(app, list, context.get(), &error);
    g_list_free(list);
    GErrorPtr owned(error);
    if (started) return std::nullopt;
    // Used only when GIO reports failure without setting an error, so that the caller still gets a
    // reason.
    const char* name = g_app_info_get_display_name(app);
    return error ? std::string(error->message)
                 : std::string("Could not start ") + (name ? name : "the application");
}

// Runs an installed step; the reason in words when it did not start.
std::optional<std::string> runStep(const platform::LaunchStep& step, const platform::LaunchPlan& plan,
                                   const std::function<void(const platform::ExitReport&)>& onFailedExit,
                                   GAppInfo* app, const std::string& executable) {
    if (step.kind == Kind::Process) {
        // The resolved path goes in on its own, while the argument list begins with the target as
        // the plan names it, followed by the step's arguments.
        SpawnRequest request{executable, {step.target}, plan.workingDirectory, nullptr};
        request.arguments.insert(request.arguments.end(), step.arguments.begin(), step.arguments.end());
        if (plan.reportExit) request.onFailedExit = onFailedExit;
        return spawnDetached(request);
    }
    // Base folder for turning targets and arguments into URIs; without a working directory in the
    // plan it is the home folder, not the folder this program runs in.
    const std::string base = plan.workingDirectory.empty() ? g_get_home_dir() : plan.workingDirectory;
    std::vector<std::string> uris;
    if (step.kind == Kind::OpenWithDefault) {
        uris.push_back(uriFor(step.target, base));
    } else {
        for (const auto& argument : step.arguments) uris.push_back(uriFor(argument, base));
    }
    return launchApplication(app, uris);
}

}  // namespace

platform::LaunchOutcome GtkLauncher::launch(const platform::LaunchPlan& plan,
                                            std::function<void(const platform::ExitReport&)> onFailedExit) {
    platform::LaunchOutcome outcome;
    // Checked before any step is looked up, so a missing file is named as the cause and no program
    // is started for it.
    if (!plan.requiredPath.empty() && !g_file_test(plan.requiredPath.c_str(), G_FILE_TEST_EXISTS)) {
        outcome.error = "No such file or folder: " + plan.requiredPath;
        return outcome;
    }
    for (std::size_t index = 0; index < plan.steps.size(); ++index) {
        const auto& step = plan.steps[index];
        GObjectPtr<GAppInfo> app;
        std::string executable;
        if (step.kind == Kind::Process) {
            // Looked up once and handed on to runStep(), so the path that proved the program
            // installed is also the one run.
            executable = executableFor(step.target);
            if (executable.empty()) continue;
        } else if (!(app = applicationFor(step))) {
            continue;
        }
        // The first installed step is the one: a failure here is told, not
        // hidden behind a later step.
        outcome.step = index;
        const auto error = runStep(step, plan, onFailedExit, app.get(), executable);
        outcome.started = !error;
        if (error) outcome.error = *error;
        return outcome;
    }
    // One past the last index tells that no step was chosen. With three steps, none installed
    // gives 3, while a missing first and an installed second give 1. An empty plan also ends here,
    // with 0.
    outcome.step = plan.steps.size();
    outcome.error = plan.whenNoneInstalled.empty() ? "None of its programs is installed." : plan.whenNoneInstalled;
    return outcome;
}

}  // namespace vantarel::gtk
