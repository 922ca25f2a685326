// The launcher's desktop entries and default handlers, the health checks
// and notifications, against stand-in applications in a private data folder
// and a private session bus.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <thread>

#include "backend_test_support.h"
#include "desktop_sandbox.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_health.h"
#include "platform/gtk/gtk_launcher.h"
#include "platform/gtk/gtk_notifications.h"

using vantarel::gtk::GioHealthProbe;
using vantarel::gtk::GtkHealthChecker;
using vantarel::gtk::GtkLauncher;
using vantarel::platform::HealthProbe;
using vantarel::platform::LaunchPlan;
using vantarel::platform::LaunchStep;
using namespace backend_test;
using Kind = LaunchStep::Kind;

namespace {

fs::path logOf(const std::string& program, const char* kind) {
    return sandboxRoot() / "logs" / (program + kind);
}

// The arguments `program` was started with, once it was. GIO may give a
// program that takes addresses a local file as a path or as a file address:
// both read as the path here.
std::optional<std::string> argumentsOf(const std::string& program) {
    // The program is a process of its own, so its log may appear some time after the launch
    // returned. If it hasn't come when the wait ends, the answer is nullopt, which no expected
    // text can equal.
    if (!runUntil([&] { return fs::exists(logOf(program, ".args")); })) return std::nullopt;
    std::istringstream lines(readFile(logOf(program, ".args")));
    std::string arguments;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("file://")) line = vantarel::gtk::takeString(g_filename_from_uri(line.c_str(), nullptr, nullptr));
        // getline drops the line end and this puts one back, so the result ends in a newline even
        // if the log's last line had none.
        arguments += line + "\n";
    }
    return arguments;
}

// A log left by an earlier launch would satisfy argumentsOf at once and pass off old arguments as
// new ones, so this has to run before each launch whose log is read.
void clearLogs() {
    for (const auto& entry : fs::directory_iterator(sandboxRoot() / "logs")) fs::remove(entry.path());
}

LaunchStep step(Kind kind, const std::string& target, std::vector<std::string> arguments = {}) {
    return {kind, target, std::move(arguments)};
}

TEST(DesktopApps, EachKindOfStepStartsItsProgramWithItsArguments) {
    const std::string files = (sandboxRoot() / "files").string();
    // The file's name begins with a dash, so a program handed the bare name could take it for an
    // option. The full path starts with a slash and cannot be mistaken.
    const std::string dashed = files + "/-n.txt";
    struct Case {
        const char* what;
        LaunchPlan plan;
        std::string program;
        // Written without the final newline, which the comparison in the loop adds.
        std::string arguments;
    };
    // In the row with the working folder the plan says only "-n.txt" but the viewer must log the
    // whole path, so the launcher has to join the name to the folder. The address rows are
    // different: "vantarel-test:go?a=1&b" must arrive unchanged, with its question mark and
    // ampersand.
    const Case cases[] = {
        {"an entry by id gets a path", Plan({step(Kind::DesktopEntry, "vantarel-test-viewer", {dashed})}),
         "viewer", dashed},
        {"an option-like name is a file of the working folder",
         Plan({step(Kind::DesktopEntry, "vantarel-test-viewer", {"-n.txt"})}).in(files),
         "viewer", dashed},
        {"an entry started bare", Plan({step(Kind::DesktopEntry, "vantarel-test-viewer")}), "viewer", ""},
        {"an application by its shown name, in any case",
         Plan({step(Kind::AppByName, "BROWSA", {dashed})}), "browsa-bin", dashed},
        {"an application by its program's name", Plan({step(Kind::AppByName, "quillpad", {dashed})}),
         "quillpad", dashed},
        {"an application by entry id", Plan({step(Kind::AppByName, "org.example.Quill.desktop")}),
         "quillpad", ""},
        {"a content type's default application gets an address as it is",
         Plan({step(Kind::DefaultHandler, "x-scheme-handler/vantarel-test", {"vantarel-test:go?a=1&b"})}),
         "handler", "vantarel-test:go?a=1&b"},
        {"an address opens with its scheme's application",
         Plan({step(Kind::OpenWithDefault, "vantarel-test:here")}), "handler", "vantarel-test:here"},
        {"a folder opens with its type's application", Plan({step(Kind::OpenWithDefault, files)}),
         "viewer", files},
        {"a file address is a path", Plan({step(Kind::OpenWithDefault, "file://" + files)}), "viewer",
         files},
        {"the first installed step runs",
         Plan({step(Kind::DesktopEntry, "vantarel-test-missing"), step(Kind::AppByName, "test viewer")}),
         "viewer", ""},
    };
    GtkLauncher launcher;
    for (const auto& c : cases) {
        clearLogs();
        const auto outcome = launcher.launch(c.plan, nullptr);
        // Stops at the first plan that did not start, since there would be no log to wait for.
        ASSERT_TRUE(outcome.started) << c.what << ": " << outcome.error;
        // The outcome's step is the index of the step that ran. The plans with one step give 0.
        // The last one has two, its first is not installed, so it gives 1.
        EXPECT_EQ(outcome.step, c.plan.steps.size() - 1) << c.what;
        // A program started bare is expected to log one empty line, so "" becomes "\n" here. An
        // optional without a value never equals a string, so a missing log fails as well.
        EXPECT_EQ(argumentsOf(c.program), c.arguments + "\n") << c.what;
    }
}

TEST(DesktopApps, WhatIsNotInstalledIsNotStartedAndTheProbeAgrees) {
    // One or more absent targets for each kind of step. "Test" is here because part of a name must
    // not match: the other test finds the viewer by "test viewer", the whole name. An empty name
    // must match nothing either.
    const LaunchStep absent[] = {
        step(Kind::DesktopEntry, "vantarel-test-missing"),  // its program is not there
        step(Kind::DesktopEntry, "no-such-entry"),
        step(Kind::AppByName, "Hidden Tool"),  // not in the menus
        step(Kind::AppByName, "Test"),
        step(Kind::AppByName, ""),
        step(Kind::DefaultHandler, "x-scheme-handler/vantarel-nothing"),
        step(Kind::OpenWithDefault, "vantarel-nothing:x"),
        step(Kind::OpenWithDefault, (sandboxRoot() / "gone").string()),
        step(Kind::Process, "no-such-program-vantarel"),
    };
    GtkLauncher launcher;
    GioHealthProbe probe;
    for (const auto& s : absent) {
        // Every plan has this single step and a text for when nothing can run. That text must come
        // back as the error.
        const auto outcome = launcher.launch(Plan({s}).otherwise("Not here."), nullptr);
        EXPECT_FALSE(outcome.started) << s.target;
        // One past the plan's only step, index 0, which tells that none of them ran.
        EXPECT_EQ(outcome.step, 1u) << s.target;
        EXPECT_EQ(outcome.error, "Not here.") << s.target;
        // The probe looks for a target without starting it, and it has to give the same answer as
        // the launcher, or a health check would contradict what a launch does.
        EXPECT_FALSE(probe.stepAvailable(s)) << s.target;
    }
    // Only the probe is asked about these, so nothing is started and no log needs clearing.
    const LaunchStep present[] = {
        step(Kind::DesktopEntry, "vantarel-test-hidden"),  // asked for by id, it is there
        step(Kind::AppByName, "browsa"),
        step(Kind::AppByName, "quillpad"),
        step(Kind::DefaultHandler, "x-scheme-handler/vantarel-test"),
        step(Kind::OpenWithDefault, (sandboxRoot() / "files").string()),
        step(Kind::Process, "sh"),
    };
    for (const auto& s : present) EXPECT_TRUE(probe.stepAvailable(s)) << s.target;
}

TEST(DesktopApps, EntriesGetTheEnvironmentTheUserStartedUsWith) {
    // Set up before the launch and still in scope when the viewer's environment is compared with
    // it.
    UserEnvironment environment;
    clearLogs();
    GtkLauncher launcher;
    ASSERT_TRUE(launcher.launch(Plan({step(Kind::DesktopEntry, "vantarel-test-viewer")}), nullptr).started);
    ASSERT_TRUE(argumentsOf("viewer"));
    environment.expectSeenBy(readFile(logOf("viewer", ".env")));
}

TEST(HealthChecks, AnswerOnAWorkerThreadAndReportInOrderOnTheMainThread) {
    const fs::path plain = sandboxRoot() / "files" / "-n.txt";  // not executable
    // This runs on the worker thread. The path is captured by value, so the job holds a copy and
    // does not reach into the test's locals for it.
    auto facts = [plain](HealthProbe& probe) {
        // The questions cover a command given by bare name and by path. The plain file exists but
        // must not count as a command, because it cannot be executed.
        const std::pair<std::string, bool> answers[] = {
            {"folder exists", probe.pathExists(sandboxRoot().string())},
            {"gone exists", probe.pathExists((sandboxRoot() / "gone").string())},
            {"empty path exists", probe.pathExists("")},
            {"sh found", probe.commandFound("sh")},
            {"/bin/sh found", probe.commandFound("/bin/sh")},
            {"plain file found", probe.commandFound(plain.string())},
            {"unknown command found", probe.commandFound("no-such-command-vantarel")},
            {"browsa available", probe.stepAvailable(step(Kind::AppByName, "Browsa"))},
        };
        std::string report;
        // All answers go into one string, the type a check hands back, with a line such as "sh
        // found: yes" for each. A wrong answer then shows by name in the failure message.
        for (const auto& [question, answer] : answers) report += question + (answer ? ": yes\n" : ": no\n");
        return report;
    };
    const std::string expected =
        "folder exists: yes\ngone exists: no\nempty path exists: no\nsh found: yes\n"
        "/bin/sh found: yes\nplain file found: no\nunknown command found: no\n"
        "browsa available: yes\n";

    const auto mainThread = std::this_thread::get_id();
    // The callbacks write to these locals by reference without a lock. The test reads them after
    // both answers are in, and doneOn must show that the answers were delivered on the main
    // thread.
    std::vector<std::string> finished;
    std::vector<std::thread::id> workedOn, doneOn;
    std::string answered;
    GtkHealthChecker checker;
    checker.check(
        [&](HealthProbe& probe) {
            workedOn.push_back(std::this_thread::get_id());
            // The pause is 0.2 seconds, while the second check returns at once. Answers handed
            // over as soon as they were ready would arrive as second, first, and the order check
            // below would fail.
            g_usleep(200000);  // slower than the next one
            return facts(probe);
        },
        [&](std::string report) {
            doneOn.push_back(std::this_thread::get_id());
            finished.push_back("first");
            answered = std::move(report);
        });
    checker.check([&](HealthProbe&) { return std::string("link"); },
                  [&](std::string report) {
                      doneOn.push_back(std::this_thread::get_id());
                      finished.push_back("second " + report);
                  });
    // The callbacks refer to locals of this test, so it stays here for both of them before looking
    // at the results.
    ASSERT_TRUE(runUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, (std::vector<std::string>{"first", "second link"}));
    EXPECT_EQ(answered, expected);
    // Only the first check notes its worker thread, hence one entry here against two in doneOn.
    ASSERT_EQ(workedOn.size(), 1u);
    EXPECT_NE(workedOn[0], mainThread);
    EXPECT_EQ(doneOn, (std::vector<std::thread::id>{mainThread, mainThread}));
}

}  // namespace
