#pragma once
#include "library/records.h"

namespace vantarel::bench {

// A library of `groups` x `linksPerGroup` links with realistic strings:
// accented titles, emoji icons, paths, addresses and command lines.
Library generateLibrary(int groups, int linksPerGroup);

}  // namespace vantarel::bench
