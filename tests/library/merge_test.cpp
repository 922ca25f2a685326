/*
 * Checks addition that stops at the ends of the 64-bit range, the merging of one library into
 * another, and the undo and redo history. The merge tests build groups with chosen identifiers and
 * look at the result by position: what the library already held comes first, then the file's
 * groups in their own order. The history tests hand the current state to undo and redo, because
 * that state is what the opposite step must give back later.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "library/history.h"
#include "library/merge.h"
#include "library/saturating.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

TEST(SaturatingAdd, HoldsAtTheEndsOfTheRange) {
    struct Case {
        std::int64_t a, b, sum;
    };
    // A sum that would pass an end sticks to it: kMax - 10 plus 30 gives kMax, while kMax - 30
    // plus 30 lands there exactly. Operands of opposite sign cannot overflow, so kMax plus kMin
    // must be an exact -1.
    const Case cases[] = {
        {1, 2, 3},           {kMax, 30, kMax},         {kMax - 10, 30, kMax},
        {kMin, -30, kMin},   {kMin, 30, kMin + 30},    {kMax, kMin, -1},
        {kMin, kMin, kMin},  {kMax - 30, 30, kMax},    {-5, 30, 25},
    };
    for (const auto& c : cases) EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

LinkGroup groupAt(std::string id, std::int64_t x, std::int64_t y, std::vector<std::string> links = {}) {
    LinkGroup group = makeGroup("G", x, y);
    group.id = std::move(id);
    for (auto& linkId : links) group.links.push_back({std::move(linkId), "", "", "", "", ""});
    return group;
}

TEST(Merge, IdentifiersThatClashAnywhereAreReplacedOthersKept) {
    Library library = {groupAt("G1", 0, 0, {"L1"})};
    // L2 is not in the library yet, so its first use, in the incoming G1, keeps it, and the L2 in
    // the G2 that follows is the one replaced.
    mergeInto(library, {groupAt("G1", 100, 0, {"L1", "L2"}), groupAt("G2", 200, 0, {"L2", "L3"}),
                        groupAt("G2", 300, 0)});
    ASSERT_EQ(library.size(), 4u);
    EXPECT_NE(library[1]->id, "G1") << "already in the library";
    EXPECT_EQ(library[2]->id, "G2") << "the first use in the file keeps its identifier";
    EXPECT_NE(library[3]->id, "G2") << "earlier in the same file";
    EXPECT_NE(library[1]->links[0].id, "L1");
    EXPECT_EQ(library[1]->links[1].id, "L2");
    EXPECT_NE(library[2]->links[0].id, "L2");
    EXPECT_EQ(library[2]->links[1].id, "L3");
    std::set<std::string> ids;
    for (const LinkGroup& group : library) ids.insert(group.id);
    EXPECT_EQ(ids.size(), 4u);
}

TEST(Merge, IntoAnEmptyLibraryGivesExactlyTheFile) {
    Library library;
    mergeInto(library, sampleLibrary());
    EXPECT_EQ(library, sampleLibrary());
}

Library marked(std::int64_t x) { return {groupAt("G", x, 0)}; }

TEST(History, UndoAndRedoWalkTheSnapshots) {
    History history;
    EXPECT_FALSE(history.undo(marked(0)));
    const auto first = history.record(marked(0));
    const auto second = history.record(marked(1));
    EXPECT_NE(first, second);
    EXPECT_EQ(history.newestChange(), second);
    EXPECT_EQ(history.undo(marked(2)), marked(1));
    EXPECT_EQ(history.newestChange(), first);
    EXPECT_EQ(history.undo(marked(1)), marked(0));
    EXPECT_FALSE(history.undo(marked(0)));
    EXPECT_EQ(history.redo(marked(0)), marked(1));
    EXPECT_EQ(history.redo(marked(1)), marked(2));
    EXPECT_FALSE(history.redo(marked(2)));

    history.undo(marked(2));
    history.record(marked(1));  // a new change: what could be redone is gone
    EXPECT_FALSE(history.redo(marked(3)));
    history.clear();
    EXPECT_FALSE(history.undo(marked(3)));
    EXPECT_FALSE(history.newestChange());
}

TEST(History, KeepsTheNewestHundredSteps) {
    History history;
    for (std::int64_t i = 0; i < 150; ++i) history.record(marked(i));
    EXPECT_EQ(history.undoSteps(), 100u);
    std::optional<Library> last;
    int undone = 0;
    while (auto previous = history.undo(marked(-1))) {
        last = previous;
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    // Of the states 0 to 149 the newest hundred, 50 to 149, remain. Undo walks down from 149, so
    // the final state it returns is 50.
    EXPECT_EQ(last, marked(50));
}

}  // namespace
}  // namespace vantarel::testing
