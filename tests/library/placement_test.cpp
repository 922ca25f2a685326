/*
 * Checks where groups land on the board. A table drives the search for a free box, a second test
 * pins the box computed from extreme stored values, and the last merges the same two-group backup
 * into one library again and again. Those merges build on each other, so a later position depends
 * on where the earlier blocks went.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "library/merge.h"
#include "library/placement.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

constexpr Box kView{0, 0, 900, 600};

TEST(Placement, ANewBoxGoesToTheNearestFreePlaceInViewElseBelowTheLowestGroup) {
    struct Case {
        const char* name;
        std::vector<Box> taken;
        Box wanted;
        Box view;
        Box placed;
    };
    // The row ends at 800. A fifth box would start at 820 and end at 1000, past the view's width
    // of 900, so the search has to go down.
    const std::vector<Box> fullRow = {
        {20, 20, 180, 250}, {220, 20, 180, 250}, {420, 20, 180, 250}, {620, 20, 180, 250}};
    // Expected places leave 20 between boxes: beside is 20 + 180 + 20 = 220, under is 20 + 250 +
    // 20 = 290, and below the lowest group is 1000 + 100 + 20 = 1120.
    const Case cases[] = {
        {"an empty board", {}, {20, 20, 180, 250}, kView, {20, 20, 180, 250}},
        {"a free place stays", {{300, 20, 180, 250}}, {20, 20, 180, 250}, kView,
         {20, 20, 180, 250}},
        {"beside the group in the way", {{20, 20, 180, 250}}, {20, 20, 180, 250}, kView,
         {220, 20, 180, 250}},
        {"the gap between groups counts as taken", {{20, 20, 180, 250}}, {215, 30, 180, 250},
         kView, {220, 30, 180, 250}},
        {"a full row: under it", fullRow, {20, 20, 180, 250}, kView, {20, 290, 180, 250}},
        {"into a hole between groups",
         {{20, 20, 180, 250}, {420, 20, 180, 250}, {20, 290, 600, 250}},
         {20, 20, 180, 250}, kView, {220, 20, 180, 250}},
        {"no room in view: below the lowest group, off-view ones too",
         {{20, 20, 180, 250}, {900, 1000, 200, 100}}, {20, 20, 180, 250}, {0, 0, 300, 300},
         {20, 1120, 180, 250}},
        {"too big for the view", {{20, 20, 180, 250}}, {20, 20, 2000, 250}, kView,
         {20, 290, 2000, 250}},
    };
    for (const auto& c : cases) {
        const Box got = freePlace(c.taken, c.wanted, c.view);
        EXPECT_EQ(got, c.placed) << c.name << ": got " << got.x << "," << got.y;
    }
}

TEST(Placement, ABoxIsWhatThePageDraws) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    LinkGroup far = makeGroup("G", kMax, -5, -1, kMax);
    far.collapsed = true;  // opened later, it must still fit
    // Each member is brought into range by itself: x comes down to 200000, y up to 0, the width up
    // to 140 and the height down to 20000.
    EXPECT_EQ(boxOf(far), (Box{200000, 0, 140, 20000}));
    EXPECT_EQ(boxOf(makeGroup("G", 10, 20, 180, 250)), (Box{10, 20, 180, 250}));
}

TEST(Placement, AMergedBlockKeepsItsArrangementAndOverlapsNothingMergedTwice) {
    const Library backup = {makeGroup("B", 20, 20, 180, 250), makeGroup("C", 220, 40, 180, 200)};
    Library library = {makeGroup("A", 20, 20, 180, 250)};
    mergeInto(library, backup, kView);
    ASSERT_EQ(library.size(), 3u);
    EXPECT_EQ(boxOf(library[1]).x, 220);
    EXPECT_EQ(boxOf(library[1]).y, 20);
    EXPECT_EQ(boxOf(library[2]).x, 420);
    EXPECT_EQ(boxOf(library[2]).y, 40);
    mergeInto(library, backup, kView);
    ASSERT_EQ(library.size(), 5u);
    // The block is 380 wide and cannot stand beside the others, since 620 + 380 is past 900. Under
    // A and B it starts at 270 + 20 = 290 and ends at 540, still in view.
    EXPECT_EQ(boxOf(library[3]).x, 20);
    EXPECT_EQ(boxOf(library[3]).y, 290);
    EXPECT_EQ(library[4]->x - library[3]->x, 200);
    EXPECT_EQ(library[4]->y - library[3]->y, 20);
    EXPECT_TRUE(overlapFree(library));
    // Until the view is full, then under everything.
    for (int more = 0; more < 3; ++more) {
        // Measured before the merge, as the new groups would otherwise count towards the bottom
        // they are compared with.
        std::int64_t bottom = 0;
        for (const Box& b : boxesOf(library)) bottom = std::max(bottom, b.y + b.h);
        mergeInto(library, backup, kView);
        EXPECT_TRUE(overlapFree(library)) << "merge " << more + 3;
        const LinkGroup& first = library[library.size() - 2];
        // 380 by 250 is the extent of the whole backup block: 20 to 400 across and 20 to 270 down.
        const bool inView = first.x + 380 <= kView.w && first.y + 250 <= kView.h;
        EXPECT_TRUE(inView || (first.x == kGroupGap && first.y == bottom + kGroupGap))
            << "merge " << more + 3 << " at " << first.x << "," << first.y;
    }
}

}  // namespace
}  // namespace vantarel::testing
