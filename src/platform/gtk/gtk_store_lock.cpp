#include "platform/gtk/gtk_store_lock.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

// What trying one lock file found.
struct Attempt {
    int fd = -1;         // held, when not negative
    bool taken = false;  // another process holds it
    long holder = 0;     // its process id, when written down
    std::string why;     // why it could not be made, in words
};

// The process id the holder wrote into the lock file, when there is one.
long holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

Attempt take(const std::string& path) {
    Attempt out;
    // Close-on-exec: a program a link starts must not go on holding it.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const bool writable = fd >= 0;
    // A lock file we may not write still locks: a read-only folder's, made before.
    if (fd < 0 && (errno == EROFS || errno == EACCES))
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        out.why = path + ": " + g_strerror(errno);
        return out;
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        out.taken = errno == EWOULDBLOCK;
        out.why = path + ": " + g_strerror(errno);
        if (out.taken) out.holder = holderOf(fd);
        close(fd);
        return out;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (writable && ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
    out.fd = fd;
    return out;
}

// The machine's lock for `folder`: named by a digest of its real path, so
// every name that reaches the folder (a link, "..") leads to one lock.
std::string machineLockPath(const std::string& lockFolder, const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    const std::string key = real ? real : folder;
    free(real);
    return lockFolder + "/" +
           takeString(g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.c_str(), -1)) +
           ".lock";
}

}  // namespace

std::string defaultLockFolder() {
    return takeString(g_build_filename(g_get_user_runtime_dir(), "vantarel", nullptr));
}

StoreLock::StoreLock(std::string folder, std::string lockFolder)
    : folder_(std::move(folder)), lockFolder_(std::move(lockFolder)) {}

StoreLock::~StoreLock() {
    if (inFolder_ >= 0) close(inFolder_);
    if (onMachine_ >= 0) close(onMachine_);
}

std::optional<std::string> StoreLock::claim() {
    if (held()) return std::nullopt;
    Attempt inFolder = take(folder_ + "/.lock");
    Attempt onMachine;
    if (g_mkdir_with_parents(lockFolder_.c_str(), 0700) == 0) {
        onMachine = take(machineLockPath(lockFolder_, folder_));
    } else {
        onMachine.why = lockFolder_ + ": " + g_strerror(errno);
    }
    if (inFolder.taken || onMachine.taken) {
        if (inFolder.fd >= 0) close(inFolder.fd);
        if (onMachine.fd >= 0) close(onMachine.fd);
        const long holder = inFolder.holder ? inFolder.holder : onMachine.holder;
        const std::string who =
            holder ? "Another Vantarel (process " + std::to_string(holder) + ")" : "Another Vantarel";
        return who + " is using this library; changes here will not be saved.";
    }
    if (inFolder.fd < 0 && onMachine.fd < 0) {
        return "The library's lock could not be made (" + inFolder.why + "; " + onMachine.why +
               "), so another Vantarel could write it at the same time; changes here will not be "
               "saved.";
    }
    // One is enough where the other cannot be made: every instance takes both
    // where it can.
    inFolder_ = inFolder.fd;
    onMachine_ = onMachine.fd;
    return std::nullopt;
}

}  // namespace vantarel::gtk
