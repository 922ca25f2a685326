#include "platform/gtk/gtk_spawn.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_environment.h"

namespace vantarel::gtk {
namespace {

constexpr std::size_t kTailLines = 5;
constexpr std::size_t kTailBytes = 8192;

// posix_spawn's attributes and file actions, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
        // Signals as a freshly started program expects them, whatever the
        // toolkit's threads blocked or ignored here.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // our own error output is gone: nothing to do
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A watched child: its standard error passes on to ours and its last lines
// are kept for the report. Freed once the child has ended and its error
// output is closed (a program it started may keep that open longer).
struct ErrorWatch {
    int fd = -1;
    std::string tail;
    std::function<void(const platform::ExitReport&)> onFailedExit;
    bool exited = false;

    // Reads what is there; true once the writing end is closed.
    bool drain() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return false;
            if (got <= 0) return true;
            writeAll(STDERR_FILENO, buffer, static_cast<std::size_t>(got));
            tail.append(buffer, static_cast<std::size_t>(got));
            if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
        }
    }
    void closeErrorOutput() {
        close(fd);
        fd = -1;
    }
    void finishIfDone() {
        if (exited && fd < 0) delete this;
    }
};

gboolean onErrorOutput(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<ErrorWatch*>(data);
    if (!watch->drain()) return G_SOURCE_CONTINUE;
    watch->closeErrorOutput();
    watch->finishIfDone();
    return G_SOURCE_REMOVE;
}

// The last `count` lines of `text`, as valid UTF-8 so that they can be shown.
std::string lastLines(const std::string& text, std::size_t count) {
    const std::size_t last = text.find_last_not_of("\r\n");
    if (last == std::string::npos || count == 0) return {};
    const std::size_t end = last + 1;
    // Back from the end: after the count-th line break are the last lines.
    std::size_t start = 0, breaks = 0;
    for (std::size_t i = end; i > 0; --i) {
        if (text[i - 1] == '\n' && ++breaks == count) {
            start = i;
            break;
        }
    }
    const std::string lines = text.substr(start, end - start);
    return takeString(g_utf8_make_valid(lines.data(), static_cast<gssize>(lines.size())));
}

int exitStatus(gint waitStatus) {
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 0;
}

void onWatchedChildExit(GPid child, gint waitStatus, gpointer data) {
    g_spawn_close_pid(child);
    auto* watch = static_cast<ErrorWatch*>(data);
    // What it wrote before it ended is in the pipe already.
    if (watch->fd >= 0) watch->drain();
    watch->exited = true;
    const int status = exitStatus(waitStatus);
    if (status != 0) watch->onFailedExit({status, lastLines(watch->tail, kTailLines)});
    // Let go of the handler now: whoever it keeps waiting (a terminal's `run`)
    // waits for this process, not for a program it left running on the pipe.
    watch->onFailedExit = nullptr;
    watch->finishIfDone();
}

}  // namespace

std::optional<std::string> spawnDetached(const SpawnRequest& request) {
    if (!request.workingDirectory.empty() &&
        !g_file_test(request.workingDirectory.c_str(), G_FILE_TEST_IS_DIR)) {
        return "No such folder: " + request.workingDirectory;
    }
    std::vector<char*> argv;
    argv.reserve(request.arguments.size() + 1);
    for (const auto& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    int errorPipe[2] = {-1, -1};
    const bool watched = static_cast<bool>(request.onFailedExit);
    if (watched) {
        if (pipe2(errorPipe, O_CLOEXEC) != 0) {
            return std::string("Could not watch its error output (") + g_strerror(errno) + ")";
        }
        posix_spawn_file_actions_adddup2(&setup.actions, errorPipe[1], STDERR_FILENO);
    }
    // Only the standard streams pass on: the program's own descriptors
    // (display, buses, web processes) are none of the child's business.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (!request.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory.c_str());
    }

    // posix_spawn shares the parent's memory until exec, where fork would copy
    // the page tables of a process holding a web view: a click starts its
    // program sooner.
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, request.executable.c_str(), &setup.actions,
                                    &setup.attributes, argv.data(), userEnvironment());
    if (watched) close(errorPipe[1]);
    if (failed != 0) {
        if (watched) close(errorPipe[0]);
        return "Failed to execute child process \u201C" + request.executable + "\u201D (" +
               g_strerror(failed) + ")";
    }
    if (!watched) {
        // Reaped from the main loop when it ends; never waited for.
        g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
        return std::nullopt;
    }
    auto* watch = new ErrorWatch{errorPipe[0], {}, request.onFailedExit};
    g_unix_set_fd_nonblocking(watch->fd, TRUE, nullptr);
    g_unix_fd_add(watch->fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onErrorOutput, watch);
    g_child_watch_add(pid, onWatchedChildExit, watch);
    return std::nullopt;
}

}  // namespace vantarel::gtk
