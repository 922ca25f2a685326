// Replacing a file only when what it replaces is known: the old file is
// swapped out in one step, so an outside edit that lands at any moment is
// either swapped out with it (and looked at) or lands after ours.
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_atomic_write.h"
#include "platform/gtk/gtk_files.h"

namespace vantarel::gtk {
namespace {

constexpr int kMostAsideNames = 100;
constexpr int kMostTries = 8;  // made and removed again meanwhile, over and over

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Gives `from` (gone from there after) a new name from `check`, never one
// taken; the name, or nothing with errno set.
std::optional<std::string> moveAside(const std::string& from, const std::string& folder,
                                     const ReplaceCheck& check) {
    for (int attempt = 1; attempt <= kMostAsideNames; ++attempt) {
        const std::string name = check.asideName(folder, attempt);
        int moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && unsupported(errno)) {
            // A hard link is exclusive too.
            moved = link(from.c_str(), name.c_str());
            if (moved == 0) g_unlink(from.c_str());
        }
        if (moved == 0) return name;
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

}  // namespace

bool replaceLookingFirst(const std::string& temporary, const std::string& target,
                         const ReplaceCheck& check, platform::WriteOutcome& out) {
    const std::string folder = takeString(g_path_get_dirname(target.c_str()));
    const auto found = readRegularFile(target, target);
    if (found.state != platform::ReadOutcome::State::Absent && !check.known(found)) {
        for (int attempt = 1; attempt <= kMostAsideNames; ++attempt) {
            const std::string name = check.asideName(folder, attempt);
            if (link(target.c_str(), name.c_str()) == 0) {
                out.keptAside = name;
                break;
            }
            bool taken = errno == EEXIST;
            // Some file systems have no hard links: a copy of what was read then.
            if (!taken && found.state == platform::ReadOutcome::State::Ok &&
                createDurably(name, found.bytes, takeString(g_path_get_basename(target.c_str())),
                              &taken)) {
                out.keptAside = name;
                break;
            }
            if (!taken) break;
        }
        if (out.keptAside.empty()) {
            out.error = "Another program changed " + target +
                        " and its version could not be kept aside (" + g_strerror(errno) +
                        "), so it was not written over";
            return false;
        }
    }
    return g_rename(temporary.c_str(), target.c_str()) == 0;
}

bool swapIn(const std::string& temporary, const std::string& target, const ReplaceCheck& check,
            platform::WriteOutcome& out) {
    const char* from = temporary.c_str();
    const char* to = target.c_str();
    bool swapped = false;
    for (int tries = 0; tries < kMostTries && !swapped; ++tries) {
        if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
            swapped = true;
        } else if (errno == ENOENT) {
            // Nothing there to swap with: ours takes the name unless one came meanwhile.
            if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
            if (unsupported(errno)) return replaceLookingFirst(temporary, target, check, out);
            if (errno != EEXIST) return false;
        } else if (unsupported(errno)) {
            return replaceLookingFirst(temporary, target, check, out);
        } else {
            return false;
        }
    }
    if (!swapped) return false;
    // The old file now stands at the temporary path, ours in its place.
    if (check.known(readRegularFile(temporary, target))) {
        g_unlink(from);
        return true;
    }
    const std::string folder = takeString(g_path_get_dirname(to));
    if (auto kept = moveAside(temporary, folder, check)) {
        out.keptAside = *kept;
        return true;
    }
    const int error = errno;
    // Nowhere to keep it: it goes back, and ours goes.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        // Not seen where the first swap worked: ours stays, theirs keeps the temporary name.
        out.keptAside = temporary;
        return true;
    }
    out.error = "Another program changed " + target + " while it was being saved, and its " +
                "version could not be kept aside (" + g_strerror(error) +
                "), so it was not written over";
    return false;
}

}  // namespace vantarel::gtk
