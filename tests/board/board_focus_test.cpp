/*
 * Checks which place the board page is told to focus after a question, a dialog, a change to the
 * library or the window being shown again. A place is a link id with a group id; an empty link id
 * means the group itself. The tests post focusAt as the page would, act on the app, then read the
 * last restoreFocus call. After a reload the new page posts a message before that call is read.
 */
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class BoardFocusTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // Where the page was last told to put its focus: [linkId, groupId].
    std::pair<std::string, std::string> lastRestored() {
        const auto calls = pageCalls(mainView(), "window.restoreFocus && restoreFocus");
        // "none" keeps a page that was never told apart from a call with two empty ids.
        if (calls.empty()) return {"none", "none"};
        return {calls.back()["linkId"], calls.back()["groupId"]};
    }
    // The page of the reload the change made has loaded and posted.
    void newPageReady() { postBoard(R"({"action":"checkHealth"})"); }
};

TEST_F(BoardFocusTest, WhatThePageToldComesBackAfterAQuestionAndADialog) {
    postBoard(R"({"action":"focusAt","linkId":"a2","groupId":"A"})");
    fp.modal.alertAnswers = {1};  // the delete is cancelled
    postBoard(R"({"action":"deleteGroup","groupId":"B"})");
    EXPECT_EQ(lastRestored(), std::make_pair(std::string("a2"), std::string("A")));

    postBoard(R"({"action":"focusAt","linkId":"","groupId":"B"})");
    app->showEditGroupDialog("B");
    postDialog(R"({"action":"cancel"})");
    EXPECT_EQ(lastRestored(), std::make_pair(std::string(""), std::string("B")));

    postBoard(R"({"action":"focusAt","linkId":7})");  // not a place: ignored
    // A number where the link id should be text leaves the earlier place, group B, standing.
    EXPECT_EQ(app->boardFocus, (BoardFocus{"", "B"}));
}

TEST_F(BoardFocusTest, AfterAChangeTheNewPageFocusesWhatWasChanged) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<BoardFocus()> expected;
    };
    // Starts by closing the title's string, so each case can end its own text in the middle of the
    // title.
    const std::string fields =
        R"(","icon":"📁","color":"#ef4444","actionType":"Finder","payload":"/tmp"})";
    const Case cases[] = {
        {"an edited link",
         [&] {
             app->showEditDialog("A", "a3");
             postDialog(R"({"action":"save","title":"T)" + fields);
         },
         [] { return BoardFocus{"a3", "A"}; }},
        {"an added link",
         [&] {
             app->showAddDialog("B");
             postDialog(R"({"action":"save","title":"New)" + fields);
         },
         [&] { return BoardFocus{app->groups[1]->links.back().id, "B"}; }},
        {"a link duplicated in its dialog",
         [&] {
             app->showEditDialog("A", "a1");
             postDialog(R"({"action":"duplicate","title":"Copy)" + fields);
         },
         [&] { return BoardFocus{app->groups[0]->links.back().id, "A"}; }},
        {"a duplicated group", [&] { postBoard(R"({"action":"cloneGroup","groupId":"A"})"); },
         [&] { return BoardFocus{"", app->groups.back()->id}; }},
        {"a new group",
         [&] {
             app->showAddGroupDialog();
             postDialog(R"({"action":"saveGroup","title":"N","headerColor":"#1",)"
                        R"("bgColor":"#2","icon":""})");
         },
         [&] { return BoardFocus{"", app->groups.back()->id}; }},
    };
    for (const auto& c : cases) {
        // Empties the remembered place, so what the new page is told comes from this case and not
        // the one before.
        postBoard(R"({"action":"focusAt","linkId":"","groupId":""})");
        const int pages = pagesLoaded();
        c.change();
        ASSERT_GT(pagesLoaded(), pages) << c.name << ": a reload";
        newPageReady();
        // Worked out only now, because the ids of added links and copied groups do not exist
        // before the change.
        const BoardFocus expected = c.expected();
        EXPECT_EQ(lastRestored(), std::make_pair(expected.linkId, expected.groupId)) << c.name;
    }
}

TEST_F(BoardFocusTest, ShowingTheWindowStartsAtTheFindBox) {
    postBoard(R"({"action":"focusAt","linkId":"a1","groupId":"A"})");
    // Hidden first, so that the toggle shows the window; the a1 place must not survive that.
    app->hideWindow();
    app->toggleWindow();
    EXPECT_EQ(app->boardFocus, BoardFocus{});
}

}  // namespace
}  // namespace vantarel::testing
