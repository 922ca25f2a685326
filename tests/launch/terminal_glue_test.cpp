// Runs the terminal glue for real under each login shell, without a terminal:
// standard input is a file, so the interactive shell it ends with runs that
// file and exits.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "launch/launch_plan.h"
#include "support/fixture.h"

namespace vantarel {
namespace {

namespace fs = std::filesystem;

struct ShellCase {
    std::string name;     // looked for in /usr/bin and /bin
    std::string profile;  // a file under HOME the shell reads as a login shell
    std::string profileText;
};

// Both shells the glue starts read their profile: each leaves a line.
const ShellCase kShells[] = {
    {"dash", ".profile", "echo profile >> \"$OUT\"\n"},
    {"bash", ".profile", "echo profile >> \"$OUT\"\n"},
    {"zsh", ".zprofile", "echo profile >> \"$OUT\"\n"},
    {"fish", ".config/fish/config.fish", "if status is-login\n  echo profile >> $OUT\nend\n"},
    // tcsh runs the payload without -l; both shells read .tcshrc.
    {"tcsh", ".tcshrc", "echo profile >> \"$OUT\"\n"},
    // A login shell that is gone: the glue falls back to sh.
    {"/nonexistent/shell", ".profile", "echo profile >> \"$OUT\"\n"},
};

// Quotes of both kinds, "$", ";", a backquote and a newline, written so that
// every shell above reads it the same way.
const std::string kPayload =
    "printf '%s\\n' 'it'\\''s \"quoted\": $HOME; `x`' >> \"$OUT\"\n"
    "printf '%s\\n' \"semi;colon\" >> \"$OUT\"";
const std::string kPayloadOutput = "it's \"quoted\": $HOME; `x`\nsemi;colon\n";

std::string findShell(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    for (const char* folder : {"/usr/bin/", "/bin/"})
        if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
    return "";
}

struct ChildResult {
    int status = -1;
    bool timedOut = false;
};

// Runs `argv` with only `env`, standard input from `input` and standard error
// to `errors`; killed with its children after 20 seconds.
ChildResult runWith(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& input, const std::string& errors) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        const int in = open(input.c_str(), O_RDONLY);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(err, 1);  // the payload writes to a file, never to standard output
        dup2(err, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    ChildResult run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &run.status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return run;
}

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

class TerminalGlue : public ::testing::TestWithParam<ShellCase> {
protected:
    // Runs the glue for `payload` in `shell`; what the shells wrote to $OUT.
    std::string runGlue(const std::string& payload, const std::string& shell, const ShellCase& c) {
        const fs::path home = dir.path() / "home";
        fs::create_directories((home / c.profile).parent_path());
        dir.write("home/" + c.profile, c.profileText);
        // What the shell left open reads after the payload ran.
        dir.write("input", "echo after >> \"$OUT\"\n");
        const std::string out = dir.file("out.txt");

        const ChildResult run = runWith(terminalCommand(payload, shell),
                                        {"HOME=" + home.string(), "PATH=/usr/local/bin:/usr/bin:/bin",
                                         "OUT=" + out, "LANG=C.UTF-8"},
                                        dir.file("input"), dir.file("errors"));
        const std::string errors = dir.read("errors");
        EXPECT_FALSE(run.timedOut) << c.name << " did not exit\n" << errors;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.name << "\n" << errors;
        EXPECT_TRUE(fs::exists(out)) << c.name << " wrote nothing\n" << errors;
        return dir.read("out.txt");
    }

    testing::TempDir dir;
};

TEST_P(TerminalGlue, RunsThePayloadOnceThenKeepsALoginShell) {
    const ShellCase& c = GetParam();
    const std::string shell = findShell(c.name);
    if (shell.empty()) GTEST_SKIP() << c.name << " is not installed";
    EXPECT_EQ(runGlue(kPayload, shell, c), "profile\n" + kPayloadOutput + "profile\nafter\n");
}

TEST_P(TerminalGlue, EmptyPayloadOnlyOpensTheShell) {
    const ShellCase& c = GetParam();
    const std::string shell = findShell(c.name);
    if (shell.empty()) GTEST_SKIP() << c.name << " is not installed";
    EXPECT_EQ(runGlue("", shell, c), "profile\nafter\n");
}

INSTANTIATE_TEST_SUITE_P(Shells, TerminalGlue, ::testing::ValuesIn(kShells),
                         [](const ::testing::TestParamInfo<ShellCase>& info) {
                             return info.param.name[0] == '/' ? std::string("missing") : info.param.name;
                         });

}  // namespace
}  // namespace vantarel
