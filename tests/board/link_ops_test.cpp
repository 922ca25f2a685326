/*
 * Checks reordering, moving and deleting links, first on a bare list with reorderLinks and then
 * through the app with the sample library. The app tests compare the order of ids in memory and in
 * the store, and count writes to tell a saved call from an ignored one. None of these operations
 * reloads the page, so the count stays at the one load of the launch.
 */
#include "board/link_ops.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Each id is followed by a blank, so the expected strings end in one too.
std::string order(const SharedLinks& links) {
    std::string ids;
    for (const auto& link : links) ids += link.id + " ";
    return ids;
}

TEST(ReorderLinks, NewIndexIsTheFinalPosition) {
    struct Case {
        const char* id;
        std::int64_t index;
        const char* expected;
    };
    // The index counts in the list without the moved link: taking A out leaves B C, and putting it
    // back at 1 gives B A C. Values outside are brought to the nearest end, so -1 means first and
    // 99 last; the INT64 limits show that this does not overflow.
    const Case cases[] = {
        {"A", 1, "B A C "}, {"A", 2, "B C A "}, {"A", 99, "B C A "}, {"C", 0, "C A B "},
        {"B", 1, "A B C "}, {"B", -1, "B A C "}, {"C", INT64_MIN, "C A B "},
        {"A", INT64_MAX, "B C A "},
    };
    for (const auto& c : cases) {
        SharedLinks links = {{"A", "", "", "", "", ""}, {"B", "", "", "", "", ""},
                             {"C", "", "", "", "", ""}};
        EXPECT_TRUE(reorderLinks(links, c.id, c.index));
        EXPECT_EQ(order(links), c.expected) << c.id << " to " << c.index;
    }
    SharedLinks none;
    EXPECT_FALSE(reorderLinks(none, "A", 0));
}

class LinkOpsTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
};

// Ids read are unique; should two links still share one, a delete takes only
// the first, the one its notice names.
TEST_F(LinkOpsTest, DirectDeleteRemovesOnlyTheFirstMatchInThatGroup) {
    app->groups[0].edit().links[2].id = "a1";
    app->groups[1].edit().links[0].id = "a1";
    app->deleteLinkDirect("A", "a1");
    EXPECT_EQ(order(app->groups[0]->links), "a2 a1 ");
    EXPECT_EQ(app->groups[1]->links.size(), 1u);
    EXPECT_EQ(stored()[0]->links.size(), 2u);
    EXPECT_EQ(pagesLoaded(), 1) << "the page shows the deletion by itself";
    app->deleteLinkDirect("A", "missing");  // saved unchanged
    // A known group is saved even when the link is not in it; the unknown group below is not.
    EXPECT_EQ(fp.preferences.writes, 2);
    app->deleteLinkDirect("Z", "a2");
    EXPECT_EQ(fp.preferences.writes, 2);
}

TEST_F(LinkOpsTest, MoveAppendsToTheTargetKeepingTheRecord) {
    // A copy made before the move, to compare the whole record and not just its id.
    const QuickLink moved = app->groups[0]->links[0];
    app->moveLink("a1", "A", "B");
    EXPECT_EQ(order(app->groups[0]->links), "a2 a3 ");
    EXPECT_EQ(app->groups[1]->links.back(), moved);
    EXPECT_EQ(stored(), app->groups);
    // A move into the link's own group puts it last: a2 a3 becomes a3 a2.
    app->moveLink("a2", "A", "A");
    EXPECT_EQ(order(app->groups[0]->links), "a3 a2 ");
    fp.console.lines.clear();
    // The link now sits in B and must still be found by its id alone.
    app->executeLink("a1");
    EXPECT_EQ(fp.console.lines.at(1), "DEBUG: Found link - type: Finder, payload: /tmp");
    EXPECT_EQ(pagesLoaded(), 1);
}

TEST_F(LinkOpsTest, MoveThatCannotHappenLosesNothing) {
    // An unknown target, a wrong source, a link from another group and an unknown link. The target
    // has to be checked before the link is taken out, or a1 would be lost in the first case.
    const struct {
        const char* link;
        const char* from;
        const char* to;
    } cases[] = {{"a1", "A", "Z"}, {"a1", "Z", "B"}, {"b1", "A", "B"}, {"zz", "A", "B"}};
    for (const auto& c : cases) app->moveLink(c.link, c.from, c.to);
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
}

TEST_F(LinkOpsTest, ReorderSavesEvenInPlaceAndIgnoresUnknowns) {
    // a2 is already at 1, so the order stays but a write still happens.
    app->reorderLink("A", "a2", 1);
    EXPECT_EQ(order(app->groups[0]->links), "a1 a2 a3 ");
    EXPECT_EQ(fp.preferences.writes, 1);
    app->reorderLink("A", "b1", 0);
    app->reorderLink("Z", "a1", 0);
    EXPECT_EQ(fp.preferences.writes, 1);
    app->reorderLink("A", "a1", 10);
    EXPECT_EQ(order(stored()[0]->links), "a2 a3 a1 ");
    EXPECT_EQ(pagesLoaded(), 1);
}

}  // namespace
}  // namespace vantarel::testing
