/*
 * Posts raw JSON messages to an open dialog's page and checks what reaches the app. A message is
 * not acted on inside the callback that delivers it; the work waits on the main queue until that
 * is drained, and runs in the order posted. Each message also carries the id of the view it came
 * from, so one from a closed dialog is dropped even when another dialog is open by then.
 */
#include "dialogs/dialog_handler.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class DialogHandlerTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
};

TEST_F(DialogHandlerTest, BrowseFallsBackToFinder) {
    // The key ends in the posted action type. A missing or non-string type becomes Finder, while
    // an empty string is kept and gives a key with nothing after the underscore.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"action":"browse"})", "lastBrowsePath_Finder"},
        {R"({"action":"browse","actionType":5})", "lastBrowsePath_Finder"},
        {R"({"action":"browse","actionType":""})", "lastBrowsePath_"},
        {R"({"action":"browse","actionType":"VS Code"})", "lastBrowsePath_VS Code"},
    };
    for (const auto& [body, key] : cases) {
        app->showAddDialog("A");
        fp.modal.openAnswers.push_back("/picked");
        postDialog(body);
        EXPECT_EQ(fp.preferences.stringForKey(key), "/picked") << body;
        // The first two cases share a key, so without this the second could pass on the value of
        // the first.
        fp.preferences.values.erase(key);
    }
}

TEST_F(DialogHandlerTest, MalformedMessagesAreIgnored) {
    app->showAddDialog("A");
    // A bare string, a number, an action in the wrong case, no action, an action that is an array,
    // and broken JSON.
    const char* ignored[] = {R"("save")", "3", R"({"action":"Save","title":"t"})",
                             R"({"title":"t"})", R"({"action":["cancel"]})", "{"};
    for (const char* body : ignored) postDialog(body);
    EXPECT_TRUE(app->dialogWindow);
    EXPECT_EQ(fp.preferences.writes, 0);
}

TEST_F(DialogHandlerTest, WorkIsDeferredAndInOrder) {
    app->showAddGroupDialog();
    dialogView()->post(R"({"action":"saveGroup","title":"one","headerColor":"#1","bgColor":"#2","icon":""})");
    EXPECT_EQ(app->groups.size(), 2u) << "ran inside the platform's callback";
    dialogView()->post(R"({"action":"cancel"})");
    fp.mainQueue.drain();
    EXPECT_EQ(app->groups.size(), 3u);
    EXPECT_FALSE(app->dialogWindow);
}

TEST_F(DialogHandlerTest, MessagesFromAClosedDialogAreIgnored) {
    app->showAddDialog("A");
    // Kept now, because the view is gone once the save has closed the dialog.
    const auto oldView = dialogView()->viewId();
    const std::string save =
        R"({"action":"save","title":"t","icon":"i","color":"c","actionType":"Shell","payload":"p"})";
    dialogView()->post(save);
    dialogView()->post(save);  // a double click: the second arrives after the sheet closed
    fp.mainQueue.drain();
    EXPECT_EQ(app->groups[0]->links.size(), 4u) << "exactly one link added";

    app->showAddDialog("A");
    app->dialogHandler->didReceiveScriptMessage({save, oldView});
    fp.mainQueue.drain();
    EXPECT_EQ(app->groups[0]->links.size(), 4u) << "an old sheet must not reach the new dialog";
    EXPECT_TRUE(app->dialogWindow);
}

TEST_F(DialogHandlerTest, SaveGroupFromALinkDialogStillSavesAGroup) {
    app->showAddDialog("A");
    app->currentEditGroupId.reset();
    postDialog(R"({"action":"saveGroup","title":"G","headerColor":"#1","bgColor":"#2","icon":""})");
    EXPECT_EQ(app->groups.back()->title, "G");
}

}  // namespace
}  // namespace vantarel::testing
