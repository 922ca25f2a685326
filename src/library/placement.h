#pragma once
#include <cstdint>
#include <vector>

#include "library/records.h"

namespace vantarel {

// A group's box on the board, in board pixels.
struct Box {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    bool operator==(const Box&) const = default;
};

// The room kept between groups, and between a group and the board's edge.
inline constexpr std::int64_t kGroupGap = 20;

// The board part a window of the default size shows.
inline constexpr Box kDefaultView{0, 0, 900, 600};

// A group as the page draws it: its place and size held to the ranges the
// page holds them to (a stored place may be anywhere in the 64-bit range).
// A collapsed group keeps its whole height: opened, it must not cover a
// group placed under it.
Box boxOf(const LinkGroup& group);

// Where a box of `wanted`'s size goes: at `wanted` when that overlaps none of
// `taken` (gap included); else the free place inside `view` nearest to it;
// else at the left edge just below the lowest group.
Box freePlace(const std::vector<Box>& taken, Box wanted, Box view);

// The boxes of every group of `library`.
std::vector<Box> boxesOf(const Library& library);

// Moves `incoming` as one block (its groups keep their arrangement) to the
// free place nearest to where the block is, among the groups of `library`.
void placeBlock(const Library& library, Library& incoming, Box view);

}  // namespace vantarel
