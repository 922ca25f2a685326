#pragma once
#include <optional>
#include <string>

namespace vantarel::gtk {

// One writer per configuration folder, held for as long as this object
// lives: an advisory lock on "<folder>/.lock", which programs in other
// sessions (which the single-instance check does not see) find taken, and
// one on a file in `lockFolder` named for the folder's real path, which
// every instance on this machine takes too. Either is enough to exclude the
// other instances, so a folder where ".lock" cannot be made (read-only, a
// link in its place, no free inodes) still has one writer.
class StoreLock {
public:
    StoreLock(std::string folder, std::string lockFolder);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the locks unless held already. Nothing when this instance may
    // write; why not when another instance holds either lock, or when
    // neither can be made.
    std::optional<std::string> claim();
    bool held() const { return inFolder_ >= 0 || onMachine_ >= 0; }

private:
    std::string folder_;
    std::string lockFolder_;
    int inFolder_ = -1;
    int onMachine_ = -1;
};

// Where the machine's locks go: the user's runtime folder.
std::string defaultLockFolder();

}  // namespace vantarel::gtk
