#pragma once
#include "library/placement.h"
#include "library/records.h"

namespace vantarel {

// Gives a fresh identifier to every group whose identifier an earlier group
// has, and to every link whose identifier an earlier link anywhere in the
// library has; the first of each keeps its own. True when any was changed.
bool renameRepeatedIdentifiers(Library& library);

// Appends `incoming` after the groups of `library`, in order, so that no two
// records share an identifier: a group or link whose identifier is already in
// the library, or earlier in `incoming`, gets a fresh one (others keep theirs).
// The incoming groups move as one block, their arrangement kept, to the
// nearest free place (placeBlock), so none lies on a group already there.
void mergeInto(Library& library, Library incoming, Box view = kDefaultView);

}  // namespace vantarel
