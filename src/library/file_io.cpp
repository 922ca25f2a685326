/*
 * Reads a whole file into memory and words the refusal of one that is too large.
 */
#include "library/file_io.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vantarel {

std::string tooLargeReason(const std::string& name, std::uint64_t size) {
    char amount[32];
    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    // 300 MiB reads "300.0 MB"; from 1024 MiB on the unit changes, so 1536 MiB reads "1.5 GB".
    if (mb >= 1024.0) {
        std::snprintf(amount, sizeof amount, "%.1f GB", mb / 1024.0);
    } else {
        std::snprintf(amount, sizeof amount, "%.1f MB", mb);
    }
    return name + " is " + amount + ", larger than the " +
           std::to_string(kMostStoredBytes / (1024 * 1024)) +
           " MB a library or backup may be; it was not read.";
}

// Does not apply the size limit itself. When the file cannot be opened, `out` keeps its old
// content.
bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace vantarel
