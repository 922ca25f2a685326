#pragma once
#include <string>

namespace vantarel::gtk {

// The local time as copies are named by: "20260102-030405".
std::string timestamp();

// "<stem><kind><time>[-<attempt>]<suffix>", as in
// "/folder/library.before-replace-20260102-030405.json"; attempts past the
// first tell copies made in one second apart.
std::string keptName(const std::string& stem, const char* kind, const std::string& suffix,
                     int attempt);

// Removes from `folder` all but the newest `keep` regular files named
// "<start><time>[-<attempt>]<suffix>" (as keptName makes them); every other
// file stays.
void pruneKept(const std::string& folder, const std::string& start, const std::string& suffix,
               int keep);

}  // namespace vantarel::gtk
