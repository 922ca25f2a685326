#pragma once
#include <string>

#include "platform/preferences.h"

namespace vantarel::platform {

// Files the user names (backups), outside the preferences.
class Files {
public:
    virtual ~Files() = default;
    // Reads a regular file whole; never blocks on a FIFO or device.
    virtual ReadOutcome readFile(const std::string& path) = 0;
    // Replaces the file's content atomically (temporary file in the target's
    // folder, flushed and synced, renamed, folder synced), through a symbolic
    // link to its target; where no temporary file can be made there, writes
    // the file in place and says so.
    virtual WriteOutcome writeFile(const std::string& path, const std::string& bytes) = 0;
};

}  // namespace vantarel::platform
