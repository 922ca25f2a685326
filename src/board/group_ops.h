#pragma once
#include "library/records.h"

namespace vantarel {

// A copy placed 30 pixels right of and below the source (held at the end of
// the coordinate range), expanded, titled "<title> (copy)", with fresh
// identifiers for the group and every link.
LinkGroup cloneOf(const LinkGroup& source);

}  // namespace vantarel
