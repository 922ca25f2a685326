#pragma once
// What the storage tests share: a child process (unprivileged where we are
// root, which ignores file modes), a tiny file system that fills up, and
// listings of folders.
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "backend_test_support.h"

namespace backend_test {

// Runs `body` in a forked child and gives what it returned; `unprivileged`
// runs it as "nobody" when we are root. Nothing when the child could not
// become that user.
inline std::optional<std::string> inChild(const std::function<std::string()>& body,
                                          bool unprivileged = false) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string result = "\x01";
        const bool dropped = !unprivileged || geteuid() != 0 ||
                             (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
        if (dropped) result = body();
        size_t done = 0;
        while (done < result.size()) {
            const ssize_t wrote = write(fds[1], result.data() + done, result.size() - done);
            if (wrote <= 0) break;
            done += static_cast<size_t>(wrote);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        result.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (result == "\x01") return std::nullopt;
    return result;
}

// Every name in a folder, hidden ones too.
inline std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// Temporary files of ours anywhere below `folder`.
inline std::set<std::string> temporariesBelow(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.starts_with(".") && name.ends_with(".tmp")) found.insert(entry.path());
    }
    return found;
}

// A scratch folder holding "disk", a 64 KiB file system that `fill` fills up.
class SmallDisk : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        disk = root / "disk";
        fs::create_directories(disk);
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                         << "); these tests need root";
        }
        mounted = true;
        // A child running as "nobody" reaches it.
        fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);
    }
    void TearDown() override {
        if (mounted) umount2(disk.c_str(), MNT_DETACH);
        Scratch::TearDown();
    }
    // Writes a file of zeros until the disk has no room left.
    void fill() {
        const int fd = open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, '\0');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        const std::string byte(1, '\0');
        while (write(fd, byte.data(), 1) > 0) {
        }
        close(fd);
    }
    void unfill() { fs::remove(disk / "filler"); }

    fs::path disk;
    bool mounted = false;
};

}  // namespace backend_test
