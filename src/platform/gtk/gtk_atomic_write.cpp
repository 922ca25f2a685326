#include "platform/gtk/gtk_atomic_write.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

constexpr int kMostLinks = 40;  // as the kernel allows
constexpr const char* kTemporaryEnd = ".tmp";

std::string folderOf(const std::string& path) { return takeString(g_path_get_dirname(path.c_str())); }
std::string nameOf(const std::string& path) { return takeString(g_path_get_basename(path.c_str())); }

std::string failure(const std::string& path, int error) {
    return "Could not write " + path + ": " + g_strerror(error);
}

std::string temporaryTemplate(const std::string& folder, const std::string& forName) {
    return folder + "/." + forName + ".XXXXXX" + kTemporaryEnd;
}

// Writes all of `bytes` from the start; errno tells why not.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = pwrite(fd, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (wrote == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Makes a rename or a new name in the folder survive a power cut. Some file
// systems cannot sync a folder; the file itself is synced by then.
void syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Writes `bytes` to a new temporary file for `forName` in `folder`, synced,
// and gives its path in `temporary`; false with errno when it could not, and
// then nothing is left behind.
bool writeTemporary(const std::string& folder, const std::string& forName, const std::string& bytes,
                    mode_t mode, std::string& temporary) {
    temporary = temporaryTemplate(folder, forName);
    const int fd = g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, static_cast<int>(mode));
    if (fd < 0) return false;
    (void)fchmod(fd, mode);  // past the umask; some file systems keep no modes
    int error = 0;
    struct stat written {};
    if (!writeAll(fd, bytes) || fsync(fd) != 0 || fstat(fd, &written) != 0) {
        error = errno;
    } else if (written.st_size != static_cast<off_t>(bytes.size())) {
        error = EIO;
    }
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    g_unlink(temporary.c_str());
    errno = error;
    return false;
}

}  // namespace

std::optional<std::string> resolveLinks(const std::string& path, std::string* error) {
    std::string current = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char* link = g_file_read_link(current.c_str(), nullptr);
        if (!link) return current;  // then opening it tells why
        std::string next = takeString(link);
        current = g_path_is_absolute(next.c_str()) ? next : folderOf(current) + "/" + next;
    }
    if (error) *error = failure(path, ELOOP);
    return std::nullopt;
}

platform::WriteOutcome writeAtomically(const std::string& path, const std::string& bytes,
                                       const ReplaceCheck* check) {
    platform::WriteOutcome out;
    const auto target = resolveLinks(path, &out.error);
    if (!target) return out;
    struct stat old {};
    const bool exists = stat(target->c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        out.error = failure(*target, errno);
        return out;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        out.error = *target + (S_ISDIR(old.st_mode) ? " is a folder" : " is not a regular file");
        return out;
    }
    const std::string folder = folderOf(*target);
    std::string temporary;
    const mode_t mode = exists ? (old.st_mode & 07777) : 0600;
    if (!writeTemporary(folder, nameOf(*target), bytes, mode, temporary)) {
        const int error = errno;
        // Written over in place, a crash could leave a mix of old and new.
        if (error == EACCES || error == EPERM || error == EROFS) {
            out.error = "Could not write " + *target + ": its folder " + folder +
                        " cannot be written (" + g_strerror(error) + ")";
        } else {
            out.error = failure(*target, error);
        }
        return out;
    }
    const bool placed = check ? swapIn(temporary, *target, *check, out)
                              : g_rename(temporary.c_str(), target->c_str()) == 0;
    if (!placed) {
        if (out.error.empty()) out.error = failure(*target, errno);
        g_unlink(temporary.c_str());
        return out;
    }
    syncFolder(folder);
    out.ok = true;
    return out;
}

bool createDurably(const std::string& path, const std::string& bytes, const std::string& tempFor,
                   bool* nameTaken) {
    if (nameTaken) *nameTaken = false;
    const std::string folder = folderOf(path);
    std::string temporary;
    if (!writeTemporary(folder, tempFor, bytes, 0600, temporary)) return false;
    int moved = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // No exclusive rename on this file system: a hard link is exclusive too.
        moved = link(temporary.c_str(), path.c_str());
    }
    const int error = errno;
    g_unlink(temporary.c_str());  // gone after a rename; a second name after a link
    if (moved != 0) {
        if (nameTaken) *nameTaken = error == EEXIST;
        return false;
    }
    syncFolder(folder);
    return true;
}

std::optional<std::string> temporaryFor(const std::string& name) {
    // ".<name>.XXXXXX.tmp"
    const std::string end = kTemporaryEnd;
    constexpr size_t kRandom = 6;
    if (name.size() < 2 + 1 + kRandom + end.size() || name[0] != '.' || !name.ends_with(end)) {
        return std::nullopt;
    }
    const size_t dot = name.size() - end.size() - kRandom - 1;
    if (name[dot] != '.') return std::nullopt;
    for (size_t i = dot + 1; i < dot + 1 + kRandom; ++i) {
        if (!g_ascii_isalnum(name[i])) return std::nullopt;
    }
    return name.substr(1, dot - 1);
}

void removeStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& ours,
                            int olderThanSeconds) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return;
    const time_t now = time(nullptr);
    while (const char* entry = g_dir_read_name(dir)) {
        const auto forName = temporaryFor(entry);
        if (!forName || !ours(*forName)) continue;
        const std::string path = folder + "/" + entry;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > olderThanSeconds) {
            g_unlink(path.c_str());
        }
    }
    g_dir_close(dir);
}

}  // namespace vantarel::gtk
