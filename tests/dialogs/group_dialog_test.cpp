/*
 * Follows the group dialog from the text of its page, through the message the page posts, to the
 * groups kept in memory and in the store. Opening an edit records the group's id in the
 * controller, and a later saveGroup message carries no id, so that recorded state decides whether
 * a group is changed or a new one is added. A completed save stores the library, closes the dialog
 * and loads the board again.
 */
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

const char* kSaveGroup =
    R"({"action":"saveGroup","title":"New","headerColor":"#123456","bgColor":"#654321","icon":"🧰"})";

class GroupDialogTest : public AppTest {};

TEST_F(GroupDialogTest, PagesForAddingAndEditing) {
    // No group means an add page, with null where an edit page has the group's data.
    EXPECT_EQ(app->generateGroupDialogHTML(std::nullopt),
              "<title>Add New Group</title><script>G=null</script><div></div>");
    // The title holds "/" and "<" to show both written as escapes in the script, while ">" stays
    // as it is.
    LinkGroup group = makeGroup("a/b <b>", 0, 0, 1, 1, "#1", "#2", "🧰");
    EXPECT_EQ(app->generateGroupDialogHTML(group),
              "<title>Edit Group</title><script>G="
              R"({"title":"a\/b \u003cb>","headerColor":"#1","bgColor":"#2","icon":"🧰"})"
              "</script><div></div>");
}

// A new group is 180 by 250 with 20 between neighbours, so the second starts at x = 20 + 180 + 20
// = 220. The next place in that row, x = 420, is farther from the corner than the one below at y =
// 20 + 250 + 20 = 290.
TEST_F(GroupDialogTest, NewGroupsFillTheBoardFromItsTopLeftCorner) {
    launchWith(std::string("[]"));
    // each in the free place nearest the corner: beside the first, then under it
    for (const auto& [x, y] : {std::pair{20, 20}, {220, 20}, {20, 290}}) {
        app->showAddGroupDialog();
        postDialog(kSaveGroup);
        const LinkGroup& group = app->groups.back();
        EXPECT_EQ(group.x, x);
        EXPECT_EQ(group.y, y);
    }
    const LinkGroup& group = app->groups[0];
    EXPECT_EQ(group.w, 180);
    EXPECT_EQ(group.h, 250);
    EXPECT_EQ(group.icon, "🧰");
    EXPECT_FALSE(group.collapsed);
    EXPECT_TRUE(group.links.empty());
    EXPECT_EQ(stored(), app->groups);
    EXPECT_FALSE(app->dialogWindow);
    // One page for the launch and one after each of the three saves.
    EXPECT_EQ(pagesLoaded(), 4);
}

TEST_F(GroupDialogTest, EditingChangesOnlyTheFourFields) {
    launchWith(sampleLibrary());
    app->showEditGroupDialog("B");
    // An empty string is a value and is stored; only a missing member or one of the wrong type
    // makes a body bad.
    postDialog(R"({"action":"saveGroup","title":"","headerColor":"","bgColor":"","icon":""})");
    LinkGroup expected = sampleLibrary()[1];
    expected.title = expected.headerColor = expected.bgColor = expected.icon = "";
    EXPECT_EQ(app->groups[1], expected);
    EXPECT_FALSE(app->currentEditGroupId);
}

TEST_F(GroupDialogTest, BadBodiesAreIgnoredAndTheEditSurvives) {
    launchWith(sampleLibrary());
    app->showEditGroupDialog("A");
    // The first body has no icon and the second has a number for its title.
    postDialog(R"({"action":"saveGroup","title":"t","headerColor":"#1","bgColor":"#2"})");
    postDialog(R"({"action":"saveGroup","title":5,"headerColor":"#1","bgColor":"#2","icon":""})");
    EXPECT_TRUE(app->dialogWindow);
    EXPECT_EQ(app->currentEditGroupId, "A");
    // The good body still reaches group A, and the count stays at two, so the edit did not turn
    // into an add.
    postDialog(kSaveGroup);
    EXPECT_EQ(app->groups[0]->title, "New");
    EXPECT_EQ(app->groups.size(), 2u);
}

TEST_F(GroupDialogTest, UnknownGroupKeepsThePreviousEditTarget) {
    launchWith(sampleLibrary());
    app->showEditGroupDialog("A");
    app->closeDialog();
    // An id that is not found opens no window and leaves the earlier target in place, while
    // opening an add dialog clears it.
    app->showEditGroupDialog("missing");
    EXPECT_FALSE(app->dialogWindow);
    EXPECT_EQ(app->currentEditGroupId, "A");
    app->showAddGroupDialog();
    EXPECT_FALSE(app->currentEditGroupId);
}

}  // namespace
}  // namespace vantarel::testing
