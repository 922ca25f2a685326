/*
 * Feeds the board JSON messages and checks what each does to the library, the dialogs and the end
 * of the program. `mainView().post` only queues the work, so `fp.mainQueue.drain()` has to run
 * before results are read, while after `postBoard` the tests read them at once. Results come from
 * `app->groups` and the current ids in `app`, and from what the fakes in `fp` recorded: console
 * lines, alerts, panels, writes and termination.
 */
#include "board/web_handler.h"

#include "library/store.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class WebHandlerTest : public AppTest {
protected:
    // The tests count on this library: group A at index 0 with x at 10 and links a1, a2 and a3,
    // and group B at index 1 with one link.
    void SetUp() override { launchWith(sampleLibrary()); }
};

TEST_F(WebHandlerTest, WorkWaitsForTheMainQueue) {
    mainView().post(R"({"action":"moveGroup","groupId":"A","x":300,"y":40})");
    EXPECT_EQ(app->groups[0]->x, 10) << "ran inside the platform's callback";
    mainView().post(R"({"action":"moveGroup","groupId":"A","x":1,"y":2})");
    EXPECT_EQ(fp.mainQueue.drain(), 2);
    // The other order would leave x at 300 and y at 40.
    EXPECT_EQ(app->groups[0]->x, 1) << "messages must run in the order posted";
    EXPECT_EQ(app->groups[0]->y, 2);
}

TEST_F(WebHandlerTest, MembersOfTheWrongKindDropTheMessage) {
    // Fractions are refused, and so are numbers past the 64-bit range: 9223372036854775808 is
    // INT64_MAX plus one. Action names match by case, and a missing member drops the message just
    // as a wrong type does.
    const char* dropped[] = {
        R"({"action":"moveGroup","groupId":"A","x":300.5,"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":"300","y":40})",
        R"({"action":"moveGroup","groupId":"A","x":true,"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":null,"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":9223372036854775808,"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":1e19,"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":[1],"y":40})",
        R"({"action":"moveGroup","groupId":"A","x":1})",
        R"({"action":"moveGroup","groupId":1,"x":1,"y":2})",
        R"({"action":"resizeGroup","groupId":"A","w":5})",
        R"({"action":"MoveGroup","groupId":"A","x":1,"y":2})",
        R"({"action":"nope","groupId":"A"})",
        R"({"groupId":"A","x":1,"y":2})",
        R"({"action":7})",
        R"("moveGroup")",
        R"(["moveGroup"])",
        R"(42)",
        "not json",
        R"({"action":"click","linkId":5})",
        R"({"action":"click"})",
        R"({"action":"toggleCollapse","groupId":null})",
        R"({"action":"reorderLink","groupId":"A","linkId":"a1","newIndex":"0"})",
    };
    const Library before = app->groups;
    for (const char* body : dropped) postBoard(body);
    EXPECT_EQ(app->groups, before);
    // A library put back to its old value would still show here as a write, and a click that got
    // through would show as a console line.
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_TRUE(fp.console.lines.empty());
    EXPECT_TRUE(fp.modal.alerts.empty());
}

TEST_F(WebHandlerTest, WholeNumbersAndLimitsAreAccepted) {
    // A whole number may be written as 120.0, and the lowest 64-bit value still fits.
    postBoard(R"({"action":"moveGroup","groupId":"A","x":120.0,"y":-9223372036854775808})");
    EXPECT_EQ(app->groups[0]->x, 120);
    EXPECT_EQ(app->groups[0]->y, INT64_MIN);
    // The new width also shows that an unknown member does not drop the message.
    postBoard(R"({"action":"resizeGroup","groupId":"A","w":9223372036854775807,"h":0,"extra":"x"})");
    EXPECT_EQ(app->groups[0]->w, INT64_MAX);
}

TEST_F(WebHandlerTest, EachActionReachesItsOperation) {
    postBoard(R"({"action":"click","linkId":"a1"})");
    EXPECT_EQ(fp.console.lines.at(0), "DEBUG: executeLink called with linkId: a1");

    postBoard(R"({"action":"editLink","linkId":"a2","groupId":"A"})");
    EXPECT_EQ(app->currentGroupId, "A");
    EXPECT_EQ(app->currentLinkId, "a2");
    // `editLink` has just set the link id to a2, so this proves that `addLink` clears it.
    postBoard(R"({"action":"addLink","groupId":"B"})");
    EXPECT_EQ(app->currentGroupId, "B");
    EXPECT_FALSE(app->currentLinkId);
    postBoard(R"({"action":"editGroup","groupId":"B"})");
    EXPECT_EQ(app->currentEditGroupId, "B");
    // The groupId sent along is ignored: the id being edited goes from B to none.
    postBoard(R"({"action":"addGroup","groupId":"A"})");
    EXPECT_FALSE(app->currentEditGroupId);
    EXPECT_EQ(app->dialogWindow ? dynamic_cast<fake::FakeWindow&>(*app->dialogWindow).title : "",
              "Add New Group");

    // From here each step builds on the one before: a3 goes to the front of A, then to the end of
    // B, and is deleted there, which leaves B its one link.
    postBoard(R"({"action":"toggleCollapse","groupId":"A"})");
    EXPECT_TRUE(app->groups[0]->collapsed);
    postBoard(R"({"action":"cloneGroup","groupId":"A"})");
    EXPECT_EQ(app->groups.size(), 3u);
    postBoard(R"({"action":"reorderLink","groupId":"A","linkId":"a3","newIndex":0})");
    EXPECT_EQ(app->groups[0]->links[0].id, "a3");
    postBoard(R"({"action":"moveLink","linkId":"a3","fromGroupId":"A","toGroupId":"B"})");
    EXPECT_EQ(app->groups[1]->links.back().id, "a3");
    postBoard(R"({"action":"deleteLinkDirect","groupId":"B","linkId":"a3"})");
    EXPECT_EQ(app->groups[1]->links.size(), 1u);
    // The answer must be queued before the delete asks; 0 confirms, where 1 cancels.
    fp.modal.alertAnswers.push_back(0);
    postBoard(R"({"action":"deleteGroup","groupId":"B"})");
    EXPECT_EQ(app->groups.size(), 2u);
    postBoard(R"({"action":"exportData"})");
    EXPECT_EQ(fp.modal.savePanels.size(), 1u);
    postBoard(R"({"action":"importData"})");
    EXPECT_EQ(fp.modal.openPanels.size(), 1u);
    EXPECT_FALSE(fp.application.terminated);
    postBoard(R"({"action":"quit","linkId":"x"})");
    EXPECT_TRUE(fp.application.terminated);
}

TEST_F(WebHandlerTest, MessagesDuringAQuestionWaitAndKeepTheirOrder) {
    fp.modal.alertAnswers = {1, 1};  // Cancel, both times
    fp.modal.duringModal = [&] {
        mainView().post(R"({"action":"deleteGroup","groupId":"B"})");  // asks again
        mainView().post(R"({"action":"moveGroup","groupId":"A","x":1,"y":1})");
        mainView().post(R"({"action":"moveGroup","groupId":"A","x":2,"y":2})");
        fp.mainQueue.drain();  // what the modal loop would run
        EXPECT_EQ(app->groups[0]->x, 10);
        EXPECT_TRUE(app->isAsking());
        // Without a new callback the second question would post the three messages again, and with
        // them another delete.
        fp.modal.duringModal = [&] {  // the question of the delete that waited
            fp.mainQueue.drain();
            EXPECT_EQ(app->groups[0]->x, 10) << "held work ran under the next question";
        };
    };
    postBoard(R"({"action":"deleteGroup","groupId":"B"})");
    EXPECT_FALSE(app->isAsking());
    EXPECT_EQ(fp.modal.alerts.size(), 2u);
    // Both deletes were cancelled, then the held moves ran in turn: 1, then 2.
    EXPECT_EQ(app->groups[0]->x, 2);
    EXPECT_EQ(app->groups.size(), 2u);
}

TEST_F(WebHandlerTest, AbsentControllerDropsEverything) {
    auto handler = app->webHandler;
    handler->delegate.reset();
    handler->didReceiveScriptMessage({R"({"action":"click","linkId":"a1"})", 0});
    handler->didReceiveScriptMessage({R"({"action":"quit"})", 0});
    // Without this, work still queued would make the checks below pass for nothing.
    fp.mainQueue.drain();
    EXPECT_TRUE(fp.console.lines.empty());
    EXPECT_FALSE(fp.application.terminated) << "the board must not own a way out of its own";
}

TEST_F(WebHandlerTest, QuitFromTheBoardLandsEveryPendingWriteFirst) {
    fp.preferences.holdWrites = true;
    for (int x = 1; x <= 30; ++x)
        postBoard(R"({"action":"moveGroup","groupId":"A","x":)" + std::to_string(x) +
                  R"(,"y":7})");
    ASSERT_GT(fp.preferences.pendingWrites(), 0u);
    // Checked at the moment of ending, since writes that land afterwards would come too late.
    fp.application.onTerminate = [&] {
        EXPECT_EQ(fp.preferences.pendingWrites(), 0u) << "ended with writes still queued";
    };
    postBoard(R"({"action":"quit"})");
    EXPECT_TRUE(fp.application.terminated);
    auto stored = nlohmann::json::parse(*fp.preferences.dataForKey(kLibraryKey));
    EXPECT_EQ(stored[0]["x"], 30) << "the last move before Quit was lost";
}

}  // namespace
}  // namespace vantarel::testing
