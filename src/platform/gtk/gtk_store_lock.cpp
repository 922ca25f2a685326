#include "platform/gtk/gtk_store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vantarel::gtk {
namespace {

// The process id the holder wrote into the lock file, when there is one.
long holderOf(int fd) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

}  // namespace

StoreLock::StoreLock(std::string folder) : path_(std::move(folder) + "/.lock") {}

StoreLock::~StoreLock() {
    if (fd_ >= 0) close(fd_);
}

std::optional<std::string> StoreLock::claim() {
    if (fd_ >= 0) return std::nullopt;
    // Close-on-exec: a program a link starts must not go on holding it.
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::nullopt;
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool taken = errno == EWOULDBLOCK;
        const long holder = taken ? holderOf(fd) : 0;
        close(fd);
        if (!taken) return std::nullopt;  // a file system without locks
        const std::string who =
            holder ? "Another Vantarel (process " + std::to_string(holder) + ")" : "Another Vantarel";
        return who + " is using this library; changes here will not be saved.";
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    return std::nullopt;
}

}  // namespace vantarel::gtk
