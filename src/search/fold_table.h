#pragma once
#include <cstddef>

namespace vantarel::search {

// One code point and what the find box's fold makes of it: up to two code
// points, 0 where fewer (none at all for a mark).
struct FoldEntry {
    char32_t from;
    char32_t to[2];
};
struct CodeRange {
    char32_t first;
    char32_t last;
};

// Sorted by `from`; code points not listed fold to themselves.
extern const FoldEntry kFolds[];
extern const std::size_t kFoldCount;
// Letters and digits (Unicode L* and N*), sorted.
extern const CodeRange kWordRanges[];
extern const std::size_t kWordRangeCount;

}  // namespace vantarel::search
