#pragma once
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/preferences.h"

// How the preferences tell their own writes from another program's change.
namespace vantarel::gtk {

// Tells our own content from another program's change, nothing more: the
// size and a fast 64-bit hash.
std::string contentFingerprint(const std::string& bytes);
// The same for what a read found: "absent" and "unreadable" stand apart.
std::string readFingerprint(const platform::ReadOutcome& read);

// What stat says of a file, to know our own write again without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Nothing where the file cannot be stat'ed.
std::optional<FileIdentity> fileIdentity(const std::string& path);

}  // namespace vantarel::gtk
