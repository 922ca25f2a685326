#pragma once
#include <string>

namespace vantarel {

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace vantarel
