#pragma once
#include <sys/types.h>

#include <string>

#include "platform/files.h"

namespace vantarel::gtk {

// Reads the file at `path` whole, following links; only a regular file is
// read, and opening never waits (a FIFO or device is refused, not opened for
// good). `name` is what the reasons call it. `size`, when given, gets the
// length the file had when opened.
platform::ReadOutcome readRegularFile(const std::string& path, const std::string& name,
                                      off_t* size = nullptr);

// Backups the user names, read and written like the library.
class GtkFiles : public platform::Files {
public:
    platform::ReadOutcome readFile(const std::string& path) override;
    platform::WriteOutcome writeFile(const std::string& path, const std::string& bytes) override;
};

}  // namespace vantarel::gtk
