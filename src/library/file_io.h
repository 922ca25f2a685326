#pragma once
#include <string>

namespace vantarel {

// Writes `bytes` to `path` through a temporary file in the same folder that is
// flushed and renamed over the target, so a failed write never leaves a
// truncated file. False when any step failed (the target is then untouched).
bool writeFileAtomically(const std::string& path, const std::string& bytes);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace vantarel
