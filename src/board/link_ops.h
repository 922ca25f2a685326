#pragma once
#include <cstdint>
#include <string>

#include "library/records.h"

namespace vantarel {

// Moves the first link with `linkId` so that it ends at `newIndex` (clamped to
// 0 .. size-1). False when there is no such link.
bool reorderLinks(SharedLinks& links, const std::string& linkId, std::int64_t newIndex);

}  // namespace vantarel
