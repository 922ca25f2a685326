#pragma once
#include <optional>
#include <string>

namespace vantarel::gtk {

// One writer per configuration folder: an advisory lock on "<folder>/.lock"
// held for as long as this object lives. Programs in other sessions (which
// the single-instance check does not see) find it taken.
class StoreLock {
public:
    explicit StoreLock(std::string folder);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock unless held already. Why this instance must not write
    // when another holds it; nothing when this one does, or when the folder
    // cannot hold a lock at all (then the writes themselves tell what fails).
    std::optional<std::string> claim();
    bool held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace vantarel::gtk
