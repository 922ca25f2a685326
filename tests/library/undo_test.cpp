/*
 * Takes the kinds of change listed in a table and checks that undo and redo restore the library in
 * memory, in the store and on the page. Each entry makes its change the way the interface does,
 * through a board message or a dialog, with answers to questions queued beforehand. The
 * parameterized test then walks the history back, forward and past both ends. Separate tests cover
 * the notices that offer to undo a deletion, whose button posts a message back to the board.
 */
#include <functional>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class UndoTest;

// Defined before the fixture because the fixture takes it as its parameter type; the function
// needs only a reference, for which the declaration above is enough.
struct Change {
    const char* name;
    std::function<void(UndoTest&)> make;
};

// The functions in the table are not members of the fixture, so they work through the public
// methods here.
class UndoTest : public AppTest, public ::testing::WithParamInterface<Change> {
public:
    void board(const std::string& body) { postBoard(body); }
    void dialog(const std::string& body) { postDialog(body); }
    void answer(int button) { fp.modal.alertAnswers.push_back(button); }
    AppDelegate& controller() { return *app; }
    // The file and both answers must be in place before the message is posted, since the import
    // asks for them while it runs. Button 0 replaces the library and button 1 merges into it.
    void importWith(int button) {
        dir.write("in.json", *encodeLibrary({makeGroup("In", 10, 20)}));
        fp.modal.openAnswers.push_back(dir.file("in.json"));
        answer(button);
        board(R"({"action":"importData"})");
    }
};

// The end of a message: it starts with a comma and closes the brace, so it must follow an opening
// with the action. In the raw string \n stays two characters, which JSON then reads as a line
// break, and the payload's outer spaces must survive saving too.
const std::string kLinkFields =
    R"(,"title":"T","icon":"i","color":"c","actionType":"Shell","payload":" two\nlines "})";
const std::string kGroupFields = R"(,"title":"G","headerColor":"#1","bgColor":"#2","icon":""})";

// An entry must change the sample library, or the test stops at its first check. Names become test
// names, so they must be unique and made of letters and digits.
const Change kChanges[] = {
    {"deleteLinkDirect",
     [](UndoTest& t) { t.board(R"({"action":"deleteLinkDirect","groupId":"A","linkId":"a2"})"); }},
    {"deleteGroup",
     [](UndoTest& t) {
         // Queued before the message, because the question is asked while the deletion is handled.
         t.answer(0);
         t.board(R"({"action":"deleteGroup","groupId":"A"})");
     }},
    {"moveGroup",
     [](UndoTest& t) { t.board(R"({"action":"moveGroup","groupId":"B","x":-5,"y":9})"); }},
    {"resizeGroup",
     [](UndoTest& t) { t.board(R"({"action":"resizeGroup","groupId":"B","w":1,"h":2})"); }},
    {"toggleCollapse", [](UndoTest& t) { t.board(R"({"action":"toggleCollapse","groupId":"A"})"); }},
    {"cloneGroup", [](UndoTest& t) { t.board(R"({"action":"cloneGroup","groupId":"A"})"); }},
    {"moveLink",
     [](UndoTest& t) {
         t.board(R"({"action":"moveLink","linkId":"a1","fromGroupId":"A","toGroupId":"B"})");
     }},
    {"reorderLink",
     [](UndoTest& t) {
         t.board(R"({"action":"reorderLink","groupId":"A","linkId":"a3","newIndex":0})");
     }},
    {"dialogSave",
     [](UndoTest& t) {
         t.controller().showEditDialog("A", "a1");
         t.dialog(R"({"action":"save")" + kLinkFields);
     }},
    {"dialogAdd",
     [](UndoTest& t) {
         t.controller().showAddDialog("B");
         t.dialog(R"({"action":"save")" + kLinkFields);
     }},
    {"dialogDuplicate",
     [](UndoTest& t) {
         t.controller().showEditDialog("A", "a1");
         t.dialog(R"({"action":"duplicate")" + kLinkFields);
     }},
    {"dialogDelete",
     [](UndoTest& t) {
         // The dialog must be open first: its messages carry no ids, so which link is meant comes
         // from the call that opened it.
         t.controller().showEditDialog("B", "b1");
         t.answer(0);
         t.dialog(R"({"action":"delete"})");
     }},
    {"groupSave",
     [](UndoTest& t) {
         t.controller().showEditGroupDialog("A");
         t.dialog(R"({"action":"saveGroup")" + kGroupFields);
     }},
    {"groupAdd",
     [](UndoTest& t) {
         t.controller().showAddGroupDialog();
         t.dialog(R"({"action":"saveGroup")" + kGroupFields);
     }},
    {"importReplace", [](UndoTest& t) { t.importWith(0); }},
    {"importMerge", [](UndoTest& t) { t.importWith(1); }},
};

TEST_P(UndoTest, UndoRestoresTheLibraryAndRedoTheChangeBothSavedAndShown) {
    // Builds the expected page from the groups as they are at the moment of the call, so it has to
    // be called again after each step.
    const auto page = [&] {
        return "<main>" + *encodeLibrary(app->groups, JsonStyle::Script) + "</main>";
    };
    launchWith(sampleLibrary());
    const std::string before = storedBytes();
    GetParam().make(*this);
    const Library after = app->groups;
    // Kept as bytes besides the decoded library, so that redo must reproduce the stored text
    // exactly and not just an equal library.
    const std::string afterBytes = storedBytes();
    ASSERT_NE(after, sampleLibrary()) << "the change did not happen";
    ASSERT_EQ(stored(), after);

    postBoard(R"({"action":"undo"})");
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(storedBytes(), before) << "undo is saved";
    EXPECT_EQ(mainView().loaded.back(), page()) << "undo shows the board again";

    postBoard(R"({"action":"redo"})");
    EXPECT_EQ(app->groups, after);
    EXPECT_EQ(storedBytes(), afterBytes);
    EXPECT_EQ(mainView().loaded.back(), page());

    // Redo past the newest state and undo past the oldest must both change nothing; the second
    // undo below would otherwise go beyond the sample library.
    postBoard(R"({"action":"redo"})");  // nothing left to redo
    EXPECT_EQ(app->groups, after);
    postBoard(R"({"action":"undo"})");
    postBoard(R"({"action":"undo"})");  // nothing left to undo
    EXPECT_EQ(app->groups, sampleLibrary());
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, UndoTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

class UndoNoticeTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
};

TEST_F(UndoNoticeTest, DeletionsOfferUndoInTheBoard) {
    postBoard(R"({"action":"deleteLinkDirect","groupId":"A","linkId":"a2"})");
    fp.modal.alertAnswers = {0};
    // Deleting a group draws the page anew, so its notice waits until that page reports that it
    // has loaded; the one counted next is from the link deleted before.
    postBoard(R"({"action":"deleteGroup","groupId":"B"})");
    EXPECT_EQ(boardNotices().size(), 1u) << "the page being loaded would drop it";
    postBoard(R"({"action":"checkHealth"})");  // the redrawn page has loaded
    app->showEditDialog("A", "a1");
    fp.modal.alertAnswers = {0};
    postDialog(R"({"action":"delete"})");
    postBoard(R"({"action":"checkHealth"})");

    const auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 3u);
    const char* titles[] = {"Deleted \u201CTwo\u201D", "Deleted the group \u201CBeta\u201D",
                            "Deleted \u201COne\u201D"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(notices[i]["title"], titles[i]);
        EXPECT_EQ(notices[i]["kind"], "info");
        // One identifier for all three, so the page shows a single offer at a time, and it belongs
        // to the newest deletion.
        EXPECT_EQ(notices[i]["id"], notices[0]["id"]) << "the newest deletion's notice replaces the older";
        EXPECT_EQ(notices[i]["action"]["label"], "Undo");
        EXPECT_EQ(notices[i]["action"]["message"]["action"], "undo");
    }
    // The button posts its message back; it undoes the newest deletion.
    postBoard(notices[2]["action"]["message"].dump());
    // Only a1 comes back: group A holds a1 and a3, while a2, deleted first, stays gone.
    EXPECT_EQ(app->groups[0]->links.size(), 2u);
    EXPECT_EQ(app->groups[0]->links[0].id, "a1");
}

TEST_F(UndoNoticeTest, AnOlderNoticesUndoDoesNotTakeBackALaterChange) {
    postBoard(R"({"action":"deleteLinkDirect","groupId":"A","linkId":"a2"})");
    // Kept before the move, as a page would still hold it behind an older button. The message has
    // to tell which step it belongs to, for a plain undo would take back the move.
    const auto undo = boardNotices().at(0)["action"]["message"].dump();
    postBoard(R"({"action":"moveGroup","groupId":"B","x":1,"y":1})");
    postBoard(undo);
    EXPECT_EQ(app->groups[1]->x, 1) << "the move stays";
    // The deletion is not undone either: a2 is still missing, and the user is told that nothing
    // happened.
    EXPECT_EQ(app->groups[0]->links.size(), 2u);
    EXPECT_EQ(boardNotices().back()["title"], "Nothing was undone");
}

}  // namespace
}  // namespace vantarel::testing
