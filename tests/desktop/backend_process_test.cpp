// Programs started as processes: which step runs, failures in words, the
// working folder, the environment, watched failures, and what a child inherits.
#include <gtest/gtest.h>
#include <glib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "backend_test_support.h"
#include "platform/gtk/gtk_launcher.h"
#include "platform/gtk/gtk_services.h"

using vantarel::gtk::GtkLauncher;
using vantarel::platform::ExitReport;
using vantarel::platform::LaunchPlan;
using vantarel::platform::LaunchStep;
using namespace backend_test;

namespace {

using Kind = LaunchStep::Kind;

LaunchStep process(const std::string& target, std::vector<std::string> arguments = {}) {
    return {Kind::Process, target, std::move(arguments)};
}

// A shell command that writes `what` into `file` at once, so that a reader
// never sees it half written.
LaunchStep writing(const fs::path& file, const std::string& what) {
    // The command's output goes to a ".part" file that mv then renames, so the final name appears
    // only with its whole content and a test may take existence as completion. The redirection
    // binds to the last command in `what`, and the single quotes allow spaces in the path but not
    // a quote.
    return process("/bin/sh", {"-c", what + " > '" + file.string() + ".part' && mv '" +
                                         file.string() + ".part' '" + file.string() + "'"});
}

TEST(Launcher, ProcessStepsStartDetachedAndAreReaped) {
    // Taken before the launch, so that the wait at the end concerns only children added since.
    const auto before = childProcesses();
    GtkLauncher launcher;
    const auto outcome = launcher.launch(Plan({process("true")}), nullptr);
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.step, 0u);
    EXPECT_TRUE(outcome.error.empty()) << outcome.error;
    EXPECT_TRUE(runUntil([&] { return noChildSince(before); }));
}

// A missing program moves the launch on to the next step; one that is found but cannot be run ends
// it. The step in the outcome is the index where the launch stopped, so a plan whose single step
// is missing reports 1, one past the end, and an empty plan reports 0.
TEST_F(Scratch, TheFirstInstalledStepRunsAndAFailureIsToldInWords) {
    const auto before = childProcesses();
    const fs::path garbage = root / "not-a-program";
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the E of
    // ELF would become part of the escape.
    writeFile(garbage, "\x7f" "ELF but nothing of it");
    // Executable by its permissions, so that the failure comes from running the file and not from
    // its mode.
    fs::permissions(garbage, fs::perms::owner_all);
    struct Case {
        const char* what;
        LaunchPlan plan;
        bool started;
        std::size_t step;
        std::string error;  // a part of it
    };
    // In the last two cases "true" could run, but the missing path or folder refuses the plan
    // before the first step, hence step 0.
    const Case cases[] = {
        {"a later step when the first is missing",
         Plan({process("no-such-program-vantarel"), process("true")}), true, 1, ""},
        {"a missing executable",
         Plan({process("/nonexistent/program", {"a b"})}).otherwise("Install it."),
         false, 1, "Install it."},
        {"no step at all", Plan({}).otherwise("Nothing to run."), false, 0, "Nothing to run."},
        {"a program that cannot run stops there",
         Plan({process(garbage.string()), process("true")}), false, 0,
         "\u201C" + garbage.string() + "\u201D (Exec format error)"},
        {"a missing required path",
         Plan({process("true")}).requiring((root / "gone").string()), false, 0,
         "No such file or folder: " + (root / "gone").string()},
        {"a missing working folder",
         Plan({process("true")}).in((root / "nowhere").string()), false, 0,
         "No such folder: " + (root / "nowhere").string()},
    };
    GtkLauncher launcher;
    for (const auto& c : cases) {
        const auto outcome = launcher.launch(c.plan, nullptr);
        EXPECT_EQ(outcome.started, c.started) << c.what;
        EXPECT_EQ(outcome.step, c.step) << c.what;
        // A failure's text is searched for the expected part, since the launcher may say more
        // around it; a success must carry no text at all.
        if (c.started) EXPECT_TRUE(outcome.error.empty()) << c.what << ": " << outcome.error;
        else EXPECT_NE(outcome.error.find(c.error), std::string::npos) << c.what << ": " << outcome.error;
    }
    EXPECT_TRUE(runUntil([&] { return noChildSince(before); }));
}

TEST_F(Scratch, TheWorkingFolderIsThePlans) {
    const fs::path folder = root / "sub folder";
    fs::create_directories(folder);
    // Outside the working folder and absolute, so the file turns up here even if the child runs in
    // the wrong folder, and the comparison below then shows which one it was.
    const fs::path out = root / "pwd";
    GtkLauncher launcher;
    const auto outcome = launcher.launch(
        Plan({writing(out, "pwd -P")}).in(folder.string()), nullptr);
    ASSERT_TRUE(outcome.started) << outcome.error;
    ASSERT_TRUE(runUntil([&] { return fs::exists(out); }));
    // pwd -P prints the folder with links resolved, so the expected path is made canonical too;
    // otherwise a scratch folder reached through a link would differ. The newline is pwd's own.
    EXPECT_EQ(readFile(out), fs::canonical(folder).string() + "\n");
}

TEST_F(Scratch, ChildrenGetTheEnvironmentTheUserStartedUsWith) {
    UserEnvironment environment;
    EXPECT_EQ(vantarel::gtk::linuxHostInfo().terminalVariable, "user-terminal");
    const fs::path out = root / "env";
    GtkLauncher launcher;
    // env -0 ends each variable with a zero byte instead of a newline, so values that contain line
    // breaks can still be told apart.
    ASSERT_TRUE(launcher.launch(Plan({writing(out, "env -0")}), nullptr).started);
    ASSERT_TRUE(runUntil([&] { return fs::exists(out); }));
    environment.expectSeenBy(readFile(out));
}

// Our standard error, sent to a file for as long as this lives.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const fs::path& file)
        : saved_(dup(STDERR_FILENO)) {
        const int to = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The duplicate does not carry close-on-exec, so programs started meanwhile can inherit
        // the file as their standard error, while `to` itself is no longer needed.
        dup2(to, STDERR_FILENO);
        close(to);
    }
    ~CapturedStandardError() {
        // Putting the saved descriptor back also closes the file at this number, as dup2 closes
        // what it replaces.
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// Only the end of the error output goes into the report, but all of it is passed on: of seven
// lines the report holds 3 to 7, without the final newline, while our own error output gets all
// seven. Death by a signal is reported as 128 plus its number, so SIGTERM, 15, gives 143.
TEST_F(Scratch, AWatchedFailureReportsItsStatusAndLastErrorLines) {
    struct Case {
        const char* what;
        std::string script;
        // Empty when the callback must not be called at all.
        std::optional<ExitReport> report;
        std::string passedOn;  // what reaches our own error output
    };
    const Case cases[] = {
        {"an exit status", "for i in 1 2 3 4 5 6 7; do echo \"line $i\" >&2; done; exit 3",
         ExitReport{3, "line 3\nline 4\nline 5\nline 6\nline 7"},
         "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\n"},
        {"a signal", "echo stopping >&2; kill -TERM $$", ExitReport{128 + SIGTERM, "stopping"},
         "stopping\n"},
        {"nothing written", "exit 1", ExitReport{1, ""}, ""},
        {"success is not reported", "echo 'all fine' >&2; exit 0", std::nullopt, "all fine\n"},
    };
    const auto before = childProcesses();
    GtkLauncher launcher;
    for (const auto& c : cases) {
        const fs::path errors = root / "stderr";
        std::optional<ExitReport> reported;
        {
            // Lives only in this block, so our own standard error is back before the checks below,
            // even when the assertion inside returns early.
            CapturedStandardError capture(errors);
            const auto outcome = launcher.launch(Plan({process("/bin/sh", {"-c", c.script})}).watched(),
                                                 [&](const ExitReport& report) { reported = report; });
            ASSERT_TRUE(outcome.started) << c.what << ": " << outcome.error;
            // A success calls nothing back, so there the end of the child is the only thing to
            // wait for. A wait that runs out is noticed by the checks after the block.
            if (c.report) runUntil([&] { return reported.has_value(); });
            else runUntil([&] { return noChildSince(before); });
            // Anything still on its way would arrive now.
            for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
        }
        EXPECT_TRUE(runUntil([&] { return noChildSince(before); })) << c.what;
        ASSERT_EQ(reported.has_value(), c.report.has_value()) << c.what;
        if (reported) {
            EXPECT_EQ(reported->status, c.report->status) << c.what;
            EXPECT_EQ(reported->errorTail, c.report->errorTail) << c.what;
        }
        // The whole file is compared, so output passed on twice or cut short fails as well.
        EXPECT_EQ(readFile(errors), c.passedOn) << c.what;
    }
}

// The child must not hold the program's descriptors (an X or bus connection
// kept open by a long-running command) nor run with its blocked or ignored
// signals (a command that cannot be stopped with Ctrl-C or kill).
TEST_F(Scratch, TheChildGetsOnlyTheStandardStreamsAndDefaultSignals) {
    const int inherited = open("/dev/null", O_RDONLY);  // no close-on-exec
    // Below 3 it would be a standard stream, which the child is meant to keep; a failed open, -1,
    // is caught too.
    ASSERT_GE(inherited, 3);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    // Blocked and ignored signals both survive exec, whereas handlers are reset by it. That is why
    // SIGUSR1 is blocked and SIGUSR2 ignored here: the child has the defaults only if the launcher
    // restores them.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    struct sigaction ignore {}, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &before);

    // The shell reports on descriptors; grep, which unlike a shell leaves its
    // signal mask alone, on signals (through standard output, inherited).
    const fs::path descriptors = root / "descriptors", signals = root / "signals";
    const std::string script = "{ [ -e /proc/self/fd/" + std::to_string(inherited) +
                               " ] && echo open || echo closed; } > '" + descriptors.string() +
                               ".part' && mv '" + descriptors.string() + ".part' '" +
                               descriptors.string() + "'";
    GtkLauncher launcher;
    // Watched: its error output then goes to a pipe of ours, set up before
    // the other descriptors are closed.
    const auto shell = launcher.launch(
        Plan({process("/bin/sh", {"-c", script})}).watched(), [](const ExitReport&) {});
    const int output = open(signals.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int savedStdout = dup(1);
    // Standard output points at the file only while grep is started; the child keeps its inherited
    // copy after ours is put back.
    dup2(output, 1);
    const auto grep = launcher.launch(
        Plan({process("grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"})}), nullptr);
    dup2(savedStdout, 1);
    close(savedStdout);
    close(output);
    // Signals and descriptors are put back before the next assertions, as a failed one returns at
    // once and would leave later tests with the changed state.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    sigaction(SIGUSR2, &before, nullptr);
    close(inherited);
    ASSERT_TRUE(shell.started) << shell.error;
    ASSERT_TRUE(grep.started) << grep.error;

    auto lineCount = [&] {
        const auto text = readFile(signals);
        return std::count(text.begin(), text.end(), '\n');
    };
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    // The descriptor report is complete once it exists, being renamed into place; grep writes
    // straight into its file, so its two lines are counted instead. After five seconds the loop
    // gives up and leaves the verdict to the checks below.
    while ((!fs::exists(descriptors) || lineCount() < 2) && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(10000);
    }
    std::istringstream lines(readFile(signals));
    std::string blockedLine, ignoredLine;
    std::getline(lines, blockedLine);
    std::getline(lines, ignoredLine);
    const std::string descriptor = readFile(descriptors);
    EXPECT_EQ(descriptor, "closed\n");
    auto hasSignal = [](const std::string& line, int signal) {
        // The mask is hexadecimal with signal n at bit n - 1: where SIGUSR1 is 10, blocking it
        // alone gives 200, and shifting that right by 9 leaves 1.
        const auto mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
        return (mask >> (signal - 1) & 1) != 0;
    };
    // Checked before the masks are parsed, as stoull throws on a line without a number, such as
    // the empty one left by a grep that wrote nothing.
    ASSERT_EQ(blockedLine.rfind("SigBlk:", 0), 0u) << blockedLine;
    ASSERT_EQ(ignoredLine.rfind("SigIgn:", 0), 0u) << ignoredLine;
    EXPECT_FALSE(hasSignal(blockedLine, SIGUSR1)) << blockedLine;
    EXPECT_FALSE(hasSignal(ignoredLine, SIGUSR2)) << ignoredLine;
}

}  // namespace
