/*
 * Checks moving, resizing, collapsing, copying and deleting groups through the app, comparing the
 * library in memory with the stored one and counting writes and page loads. Each test launches
 * with the sample library, which holds A, then B; the launch counts as one page load and no write.
 * Moves and resizes are saved without a reload, while toggles and confirmed deletes save and
 * reload. Groups are looked up by id, and the first match is the one acted on.
 */
#include "library/placement.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class GroupOpsTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
};

TEST_F(GroupOpsTest, MoveAndResizeStoreExactValuesWithoutReloading) {
    const int pages = pagesLoaded();
    // Negative and zero values have to be stored as they are, neither limited nor rounded.
    app->moveGroup("A", -40, -1);
    app->resizeGroup("A", 0, -7);
    EXPECT_EQ(stored()[0]->x, -40);
    EXPECT_EQ(stored()[0]->y, -1);
    EXPECT_EQ(stored()[0]->w, 0);
    EXPECT_EQ(stored()[0]->h, -7);
    EXPECT_EQ(fp.preferences.writes, 2);
    EXPECT_EQ(pagesLoaded(), pages);
}

TEST_F(GroupOpsTest, UnknownGroupChangesNothing) {
    app->moveGroup("Z", 1, 1);
    app->resizeGroup("Z", 1, 1);
    app->toggleCollapse("Z");
    app->cloneGroup("Z");
    // sampleLibrary() builds the same ids and values at each call, so a fresh one serves as the
    // expected state.
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_EQ(pagesLoaded(), 1);
}

TEST_F(GroupOpsTest, ToggleTwiceRestoresAndReloadsEachTime) {
    app->toggleCollapse("B");
    // B starts out collapsed, so the first toggle opens it.
    EXPECT_FALSE(stored()[1]->collapsed);
    app->toggleCollapse("B");
    EXPECT_TRUE(stored()[1]->collapsed);
    EXPECT_EQ(fp.preferences.writes, 2);
    // The launch and one load for each toggle.
    EXPECT_EQ(pagesLoaded(), 3);
}

TEST_F(GroupOpsTest, CloneOfCloneIsExpandedOffsetAndIndependent) {
    app->cloneGroup("B");  // B is collapsed
    // The first copy is last in the list, so this copies the copy; the new group ends up at index
    // 3.
    app->cloneGroup(app->groups.back()->id);
    ASSERT_EQ(app->groups.size(), 4u);
    const LinkGroup& source = app->groups[1];
    const LinkGroup& copy = app->groups[3];
    EXPECT_EQ(copy.title, "Beta (copy) (copy)");
    EXPECT_TRUE(overlapFree(app->groups)) << "a copy on top of its source would hide it";
    EXPECT_EQ(copy.w, source.w);
    EXPECT_EQ(copy.headerColor, source.headerColor);
    EXPECT_FALSE(copy.collapsed);
    EXPECT_NE(copy.id, source.id);
    ASSERT_EQ(copy.links.size(), source.links.size());
    EXPECT_NE(copy.links[0].id, source.links[0].id);
    EXPECT_EQ(copy.links[0].payload, source.links[0].payload);
    // Taking the link out of the copy must leave B's own link in place, which shows the two do not
    // share a list.
    app->deleteLinkDirect(copy.id, copy.links[0].id);
    EXPECT_EQ(app->groups[1]->links.size(), 1u);
    EXPECT_EQ(stored(), app->groups);
}

TEST_F(GroupOpsTest, CloneGoesLastWhateverTheSource) {
    app->cloneGroup("A");
    EXPECT_EQ(app->groups.back()->title, "Alpha (copy)");
    EXPECT_EQ(app->groups[1]->id, "B");
}

TEST_F(GroupOpsTest, DeleteAsksAndRemovesTheGroupNamedOnlyWhenConfirmed) {
    // With two groups under one id, a delete that removed by id would take both.
    app->groups.push_back(app->groups[0]);  // a second "A"
    // An answer is the position of the button: 0 is Delete, 1 is Cancel.
    fp.modal.alertAnswers = {1};
    app->deleteGroup("A");
    EXPECT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_EQ(pagesLoaded(), 1);
    const auto& alert = fp.modal.alerts.at(0);
    EXPECT_EQ(alert.messageText, "Delete this group?");
    EXPECT_EQ(alert.informativeText, "All links in \u201CAlpha\u201D will be deleted.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Delete", "Cancel"}));

    // Renames only this entry, so the two can be told apart; the first is still "Alpha", the name
    // the notice gives.
    app->groups.back().edit().title = "Second";
    fp.modal.alertAnswers = {0};
    app->deleteGroup("A");
    ASSERT_EQ(app->groups.size(), 2u) << "only the group the question named goes";
    EXPECT_EQ(app->groups[0]->id, "B");
    EXPECT_EQ(app->groups[1]->title, "Second");
    app->boardPageReady();  // the redrawn page has loaded
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "Deleted the group \u201CAlpha\u201D");
    EXPECT_EQ(stored(), app->groups);
    EXPECT_EQ(pagesLoaded(), 2);

    fp.modal.alertAnswers = {0};
    app->deleteGroup("nothing");  // still saves and reloads
    // No group has this id, so the question has no title to name.
    EXPECT_EQ(fp.modal.alerts.back().informativeText, "All links in this group will be deleted.");
    EXPECT_EQ(fp.preferences.writes, 2);
    EXPECT_EQ(pagesLoaded(), 3);
}

TEST_F(GroupOpsTest, ClonesOfAGroupFarOffTheBoardLandWhereThePageShowsThemApart) {
    // Ten below the largest x and at the smallest y, so a copy simply shifted further right could
    // overflow.
    app->moveGroup("A", INT64_MAX - 10, INT64_MIN);
    app->cloneGroup("A");
    app->cloneGroup("A");
    // Starts at 2, the first copy, since A itself keeps its extreme place.
    for (std::size_t i = 2; i < app->groups.size(); ++i) {
        EXPECT_EQ(boxOf(app->groups[i]).x, app->groups[i]->x) << "stored as placed";
        EXPECT_EQ(boxOf(app->groups[i]).y, app->groups[i]->y);
    }
    EXPECT_TRUE(overlapFree(app->groups));
    EXPECT_EQ(stored(), app->groups);
}

TEST_F(GroupOpsTest, DeleteActsOnTheLibraryAsItIsWhenAnswered) {
    fp.modal.alertAnswers = {0};
    // Adds a group while the question is open. A delete working from a list taken before the
    // question would lose it; 2 + 1 - 1 leaves two.
    fp.modal.duringModal = [&] { app->groups.push_back(makeGroup("late", 0, 0)); };
    app->deleteGroup("A");
    ASSERT_EQ(app->groups.size(), 2u);
    EXPECT_EQ(app->groups[1]->title, "late");
}

TEST_F(GroupOpsTest, SharedIdentifierMovesTheEarlierGroupOnly) {
    // Both groups now answer to "A". The second must keep its x of 300 and stay collapsed as it
    // was in the sample.
    app->groups[1].edit().id = "A";
    app->moveGroup("A", 7, 8);
    app->toggleCollapse("A");
    EXPECT_EQ(app->groups[0]->x, 7);
    EXPECT_TRUE(app->groups[0]->collapsed);
    EXPECT_EQ(app->groups[1]->x, 300);
    EXPECT_TRUE(app->groups[1]->collapsed);
}

}  // namespace
}  // namespace vantarel::testing
