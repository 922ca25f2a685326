#pragma once
#include <cstdint>

#include "library/records.h"

namespace vantarel {

// How far a merged group moves, right and down, from a group already in its place.
inline constexpr std::int64_t kMergeOffset = 30;

// Gives a fresh identifier to every group whose identifier an earlier group
// has, and to every link whose identifier an earlier link anywhere in the
// library has; the first of each keeps its own. True when any was changed.
bool renameRepeatedIdentifiers(Library& library);

// Appends `incoming` after the groups of `library`, in order, so that no two
// records share an identifier: a group or link whose identifier is already in
// the library, or earlier in `incoming`, gets a fresh one (others keep theirs).
// A group placed exactly where another one is moves by kMergeOffset along the
// diagonal until its place is free (or both coordinates are at the end of
// their range), so neither hides the other.
void mergeInto(Library& library, Library incoming);

}  // namespace vantarel
