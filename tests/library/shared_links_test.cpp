// A group's links are shared between copies of the library (undo steps, the
// writer's snapshot) until one copy changes them.
#include <functional>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Only the id, title and payload follow the argument: link("a") is titled "T a" and carries the
// payload "p a". Icon, color and action type are the same for all, so links with different ids
// never compare equal.
QuickLink link(const std::string& id) { return {id, "T " + id, "i", "c", "Shell", "p " + id}; }

// Built afresh each time: nothing it returns can share a buffer with anything.
std::vector<QuickLink> threeLinks() { return {link("a"), link("b"), link("c")}; }

// The function takes the list by reference, so it changes the very object the test holds, whether
// that object is the copy or the one it was copied from.
struct Mutation {
    const char* name;
    std::function<void(SharedLinks&)> apply;
};

// An entry must leave something other than the three links it is given, since the test also
// expects the changed copy to differ from the original. Indexes and ids must exist in a, b, c:
// at(2) is the last valid position. The names end up in the test names, so they have to be unique
// and free of spaces.
const Mutation kMutations[] = {
    {"push_back", [](SharedLinks& l) { l.push_back(link("d")); }},
    {"emplace_back", [](SharedLinks& l) { l.emplace_back(link("d")); }},
    {"index", [](SharedLinks& l) { l[1].title = "changed"; }},
    {"at", [](SharedLinks& l) { l.at(2).payload = "changed"; }},
    {"front", [](SharedLinks& l) { l.front().id = "changed"; }},
    {"back", [](SharedLinks& l) { l.back().color = "changed"; }},
    {"erase", [](SharedLinks& l) { l.erase(0); }},
    {"insert", [](SharedLinks& l) { l.insert(1, link("x")); }},
    {"removeLink", [](SharedLinks& l) { removeLink(l, "b"); }},
    {"findLinkToEdit", [](SharedLinks& l) { findLinkToEdit(l, "c")->title = "changed"; }},
    {"clear", [](SharedLinks& l) { l.clear(); }},
    {"assign", [](SharedLinks& l) { l = std::vector<QuickLink>{link("z")}; }},
};

class SharedLinksMutation : public ::testing::TestWithParam<Mutation> {};

// Runs the change twice, once on the copy and once on the list that was copied from, because an
// implementation could treat the first owner of a buffer differently from those that joined later.
TEST_P(SharedLinksMutation, AChangeThroughOneCopyNeverShowsInTheOther) {
    SharedLinks original = threeLinks();
    SharedLinks copy = original;
    // If the two did not share at this point, the checks below would pass without testing
    // anything.
    ASSERT_TRUE(copy.sharesWith(original));
    GetParam().apply(copy);
    // The comparison is with freshly built links, as a leaked change would show in both lists at
    // once and leave nothing untouched to compare with.
    EXPECT_EQ(original.toVector(), threeLinks()) << "the copy's change reached the original";
    EXPECT_NE(copy, original);

    // A new pair is needed, because the first change has already separated the first one.
    SharedLinks other = threeLinks();
    SharedLinks kept = other;
    GetParam().apply(other);
    EXPECT_EQ(kept.toVector(), threeLinks()) << "the original's change reached the copy";
}

INSTANTIATE_TEST_SUITE_P(EveryWayToChange, SharedLinksMutation, ::testing::ValuesIn(kMutations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedLinks, ChangingALinkOnlyUnsharesItsOwnGroup) {
    Library before = {makeGroup("A", 0, 0, 1, 1, "", "", "", false, threeLinks()),
                      makeGroup("B", 0, 0, 1, 1, "", "", "", false, threeLinks())};
    Library after = before;
    // Two levels come apart here: edit() gives this library its own group B, and the non-const
    // index then gives that group its own links. Group A goes through neither step, so it still
    // shares.
    after[1].edit().links[0].title = "changed";
    EXPECT_TRUE(after[0]->links.sharesWith(before[0]->links));
    EXPECT_FALSE(after[1]->links.sharesWith(before[1]->links));
    EXPECT_EQ(before[1]->links.toVector(), threeLinks());
    EXPECT_EQ(after[1]->links[0].title, "changed");
}

// Reads must not cost a copy of every group: a walk over a mutable library
// keeps sharing.
TEST(SharedLinks, ReadingThroughAMutableCopyKeepsSharing) {
    Library library = {makeGroup("A", 0, 0, 1, 1, "", "", "", false, threeLinks())};
    const Library kept = library;
    // edit() may separate the group itself from the one in kept. What must stay shared is the list
    // of links inside it, which the last check looks at.
    LinkGroup& group = library[0].edit();
    std::size_t seen = 0;
    // The list is not const here, so this loop is the case where mere iteration could cost a copy.
    for (auto& each : group.links) seen += each.id.size();
    // Three ids of one character each: 1 + 1 + 1.
    EXPECT_EQ(seen, 3u);
    EXPECT_NE(findLink(group.links, "b"), nullptr);
    EXPECT_EQ(findLinkIndex(group.links, "c"), 2);
    // A plain index on a mutable list counts as a change, as the "index" entry above shows;
    // as_const picks the reading overload, which leaves the buffer shared.
    EXPECT_EQ(std::as_const(group.links)[1].id, "b");
    EXPECT_EQ(group.links.size(), 3u);
    EXPECT_TRUE(library[0]->links.sharesWith(kept[0]->links));
}

// Both sides are functions rather than values, so the lists are built inside the test that
// compares them and share no buffer with another case.
struct Equality {
    const char* name;
    std::function<SharedLinks()> left, right;
    bool equal;
};

const Equality kEqualities[] = {
    {"sameContentsOwnBuffers", [] { return SharedLinks(threeLinks()); },
     [] { return SharedLinks(threeLinks()); }, true},
    {"neverFilledAndEmptied", [] { return SharedLinks(); },
     [] {
         SharedLinks l = threeLinks();
         // Takes c, then a, then b: after the first erase the list is a, b, and index 0 is erased
         // twice. The result is empty but has once held links, unlike the other side.
         l.erase(2);
         l.erase(0);
         l.erase(0);
         return l;
     },
     true},
    {"oneFieldDiffers", [] { return SharedLinks(threeLinks()); },
     [] {
         SharedLinks l = threeLinks();
         // A single trailing space in the last field of the last link, "p c" against "p c ", so a
         // comparison that stops early or trims text would fail.
         l[2].payload += " ";
         return l;
     },
     false},
    {"oneLinkMore", [] { return SharedLinks(threeLinks()); },
     [] {
         SharedLinks l = threeLinks();
         // The first three links still match the other side, so only the length can tell the lists
         // apart.
         l.push_back(link("a"));
         return l;
     },
     false},
    {"orderDiffers", [] { return SharedLinks(threeLinks()); },
     [] { return SharedLinks({link("b"), link("a"), link("c")}); }, false},
};

class SharedLinksEquality : public ::testing::TestWithParam<Equality> {};

TEST_P(SharedLinksEquality, ComparesTheLinksNotTheBuffers) {
    const SharedLinks left = GetParam().left();
    const SharedLinks right = GetParam().right();
    // Asked in both directions, and then of plain vectors, so that the list's own comparison must
    // agree with comparing link by link.
    EXPECT_EQ(left == right, GetParam().equal);
    EXPECT_EQ(right == left, GetParam().equal);
    EXPECT_EQ(left.toVector() == right.toVector(), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLinksEquality, ::testing::ValuesIn(kEqualities),
                         [](const auto& info) { return std::string(info.param.name); });

// The controller keeps each undo step and each running write as copies that
// share links with the library shown; its changes must never reach them.
class SharedLibraryTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // Independent of any sharing: the library as text.
    std::string text() { return *encodeLibrary(app->groups); }
    // The title is pasted into the JSON as it stands, so it must not contain quotes or
    // backslashes. The dialog has to be opened first, since the save message names neither group
    // nor link.
    void editLink(const std::string& group, const std::string& id, const std::string& title) {
        app->showEditDialog(group, id);
        postDialog(R"({"action":"save","title":")" + title +
                   R"(","icon":"i","color":"c","actionType":"Shell","payload":"p"})");
    }
};

TEST_F(SharedLibraryTest, UndoAfterSeveralChangesRestoresEachStateExactly) {
    // states[0] is the start and states[i] the library after the i-th change, giving seven states
    // for the six changes.
    std::vector<std::string> states = {text()};
    // The order matters: a1 can be edited in B only after the third change has moved it there.
    const std::vector<std::function<void()>> changes = {
        [&] { editLink("A", "a2", "Renamed"); },
        [&] { app->reorderLink("A", "a3", 0); },
        [&] { app->moveLink("a1", "A", "B"); },
        [&] { app->moveGroup("B", 5, 6); },
        [&] { editLink("B", "a1", "Moved and renamed"); },
        [&] { app->deleteLinkDirect("A", "a2"); },
    };
    for (const auto& change : changes) {
        change();
        // A change without effect would put the states out of step with the undo history, and the
        // loops below would then compare the wrong pairs.
        ASSERT_NE(text(), states.back()) << "change " << states.size() << " did nothing";
        states.push_back(text());
    }
    // The decrement happens in the condition, so with seven states the body sees 5 down to 0, one
    // undo for each change.
    for (std::size_t i = states.size() - 1; i-- > 0;) {
        postBoard(R"({"action":"undo"})");
        EXPECT_EQ(text(), states[i]) << "undo back to state " << i;
        EXPECT_EQ(storedBytes(), states[i]);
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        postBoard(R"({"action":"redo"})");
        EXPECT_EQ(text(), states[i]) << "redo to state " << i;
    }
}

TEST_F(SharedLibraryTest, ARunningWriteKeepsTheLinksAsTheyWereWhenItStarted) {
    // Writes now wait until runNextWrite lets one finish, which leaves room for changes while one
    // is under way.
    fp.preferences.holdWrites = true;
    app->moveGroup("A", 1, 1);
    const std::string atStart = text();
    editLink("A", "a1", "Changed while writing");
    app->deleteLinkDirect("B", "b1");
    // The first write must land the library as it was after the move, although a link has since
    // been renamed and another deleted. The second brings both later changes.
    fp.preferences.runNextWrite();
    EXPECT_EQ(storedBytes(), atStart);
    fp.preferences.runNextWrite();
    EXPECT_EQ(storedBytes(), text());
}

TEST_F(SharedLibraryTest, ADragLeavesEveryGroupsLinksShared) {
    const Library kept = app->groups;
    app->moveGroup("B", 70, 80);
    // Makes sure the drag took place; without it the sharing below would prove nothing.
    ASSERT_EQ(app->groups[1]->x, 70);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(app->groups[i]->links.sharesWith(kept[i]->links)) << "group " << i;
}

}  // namespace
}  // namespace vantarel::testing
