#pragma once
#include <cstdint>
#include <string>

namespace vantarel {

// The largest library or backup this program reads: 256 MB. Far above any
// real library (a million links take about 200 MB), it keeps a stray huge or
// sparse file from taking all memory; a larger one is refused before a byte
// of it is read.
inline constexpr std::uint64_t kMostStoredBytes = 256ull * 1024 * 1024;

// Why a file of `size` bytes, called `name`, is not read: in words, with the limit.
std::string tooLargeReason(const std::string& name, std::uint64_t size);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace vantarel
