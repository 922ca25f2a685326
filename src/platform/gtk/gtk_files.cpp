/*
 * Reads whole regular files into memory under a size limit, and passes writes on to
 * writeAtomically. readRegularFile checks the file by path, opens it, checks again on the
 * descriptor and then reads to the end; the small helpers turn each failure into an outcome with
 * its reason.
 */
#include "platform/gtk/gtk_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "library/file_io.h"
#include "platform/gtk/gtk_atomic_write.h"

namespace vantarel::gtk {
namespace {

using platform::ReadOutcome;

ReadOutcome unreadable(std::string reason) {
    ReadOutcome out;
    out.state = ReadOutcome::State::Unreadable;
    out.reason = std::move(reason);
    return out;
}

// Takes the error as an argument because calls made in between, such as close, may change errno.
ReadOutcome failed(const std::string& name, int error) {
    if (error == ENOENT) return {};  // nothing there (a dangling link too)
    return unreadable("Could not read " + name + ": " + g_strerror(error));
}

ReadOutcome notRegular(const std::string& name, mode_t mode) {
    return unreadable(name + (S_ISDIR(mode) ? " is a folder, not a file" : " is not a regular file"));
}

}  // namespace

ReadOutcome readRegularFile(const std::string& path, const std::string& name, off_t* size) {
    // Looked at before opening: opening some devices already does something.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return failed(name, errno);
    if (!S_ISREG(st.st_mode)) return notRegular(name, st.st_mode);
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place since the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(name, errno);
    // It may have been swapped for something else in between.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // When fstat itself fails, st still holds the regular file seen by stat, so S_ISREG below
        // tells that failure from a swapped file.
        const int error = errno;
        close(fd);
        return S_ISREG(st.st_mode) ? failed(name, error) : notRegular(name, st.st_mode);
    }
    // Measured before anything is reserved: a sparse file can claim any size.
    if (static_cast<std::uint64_t>(st.st_size) > kMostStoredBytes) {
        close(fd);
        return unreadable(tooLargeReason(name, static_cast<std::uint64_t>(st.st_size)));
    }
    ReadOutcome out;
    // Only a hint: the loop reads to the end of the file, whatever its length was.
    out.bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            close(fd);
            // failed takes ENOENT for "nothing there", which cannot be the answer for a file
            // already open, so it becomes EIO.
            return failed(name, error == ENOENT ? EIO : error);
        }
        if (got == 0) break;
        out.bytes.append(buffer, static_cast<size_t>(got));
        // Still growing while read.
        if (out.bytes.size() > kMostStoredBytes) {
            // Checked after each block, so the bytes held pass the limit by at most one buffer,
            // 65536 bytes.
            close(fd);
            return unreadable(tooLargeReason(name, out.bytes.size()));
        }
    }
    close(fd);
    // Set only on success, and may differ from the bytes read if the file changed meanwhile.
    if (size) *size = st.st_size;
    out.state = ReadOutcome::State::Ok;
    return out;
}

platform::ReadOutcome GtkFiles::readFile(const std::string& path) {
    return readRegularFile(path, path);
}

platform::WriteOutcome GtkFiles::writeFile(const std::string& path, const std::string& bytes) {
    return writeAtomically(path, bytes);
}

}  // namespace vantarel::gtk
