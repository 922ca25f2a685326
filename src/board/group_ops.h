#pragma once
#include "library/records.h"

namespace vantarel {

// A copy in the source's place (the caller finds it a free one), expanded,
// titled "<title> (copy)", with fresh identifiers for the group and every link.
LinkGroup cloneOf(const LinkGroup& source);

}  // namespace vantarel
