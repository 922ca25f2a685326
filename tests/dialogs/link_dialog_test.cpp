/*
 * Exercises the link dialog at both ends: the page built from templates, and the save, duplicate
 * and delete messages that page posts back. Opening a dialog records the group, the link and
 * whether it is an edit, and the messages name neither group nor link, so this recorded state
 * picks what they act on. A completed action closes the dialog and loads the board again, whereas
 * a bad body or a cancelled question leaves the dialog open and the library as it was.
 */
#include <fstream>
#include <iterator>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Compared byte for byte with what the program puts into an edit page, so a change to a label, a
// class or the attribute order there has to be made here too.
const char* kButtons =
    "<button type='button' class='btn btn-delete' data-action='delete'>Delete</button>"
    "<button type='button' class='btn btn-duplicate' data-action='duplicate'>Duplicate</button>";

// Pastes the title into the JSON without escaping, so callers may pass only text that needs none.
// Every other field differs from a plain default or is empty, which shows whether the form's value
// was taken.
std::string saveBody(const std::string& action, const std::string& title) {
    return R"({"action":")" + action + R"(","title":")" + title +
           R"(","icon":"📁","color":"#ef4444","actionType":"Finder","payload":""})";
}

class LinkDialogTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
};

TEST_F(LinkDialogTest, PagesForAddingAndEditing) {
        EXPECT_EQ(app->generateDialogHTML(std::nullopt, false),
              "<title>Add New Link</title><script>L=null</script><div></div>");
    QuickLink link{"id1", "<!--<script>", "📁", "#fff", "Finder", "/a/b"};
    const std::string page = app->generateDialogHTML(link, true);
    EXPECT_EQ(page, std::string("<title>Edit Link</title><script>L=") +
                        R"({"id":"id1","title":"\u003c!--\u003cscript>","icon":"📁","color":"#fff",)"
                        R"("actionType":"Finder","payload":"\/a\/b"})" + "</script><div>" +
                        kButtons + "</div>");
    // The doubled placeholder shows that each occurrence is filled. The edit flag is true here but
    // no link is given, and the title still says "Add New Link", so the title follows the link.
    installTemplate("dialog.html", "{{DIALOG_TITLE}}{{DIALOG_TITLE}}|{{LINK_JSON}}");
    EXPECT_EQ(app->generateDialogHTML(std::nullopt, true), "Add New LinkAdd New Link|null");
}

// Both dialog pages take the shared style sheet and script in. Without the
// sheet they still work; without the script a page that asks for it cannot.
TEST_F(LinkDialogTest, BothDialogsTakeTheSharedStyleAndScript) {
    // Both dialogs get the same template, so their pages can differ only in the title.
    const char* page = "<style>{{DIALOG_STYLE}}</style><script>{{DIALOG_SCRIPT}}</script>{{DIALOG_TITLE}}";
    installTemplate("dialog.html", page);
    installTemplate("group-dialog.html", page);
    installTemplate("dialog-common.css", "form { gap: 1px; }");
    installTemplate("dialog-common.js", "post();");
    EXPECT_EQ(app->generateDialogHTML(std::nullopt, false),
              "<style>form { gap: 1px; }</style><script>post();</script>Add New Link");
    EXPECT_EQ(app->generateGroupDialogHTML(std::nullopt),
              "<style>form { gap: 1px; }</style><script>post();</script>Add New Group");
    removeTemplate("dialog-common.css");
    EXPECT_EQ(app->generateDialogHTML(std::nullopt, false),
              "<style></style><script>post();</script>Add New Link");
    // The whole page gives way to the error text, since a form without its script could not post
    // anything back.
    removeTemplate("dialog-common.js");
    const std::string missing = "<html><body><h1>Error: dialog-common.js not found</h1></body></html>";
    EXPECT_EQ(app->generateDialogHTML(std::nullopt, false), missing);
    EXPECT_EQ(app->generateGroupDialogHTML(std::nullopt), missing);
    // a page that does not ask for the script does not need it
    installTemplate("dialog.html", "<style>{{DIALOG_STYLE}}</style>{{DIALOG_TITLE}}");
    EXPECT_EQ(app->generateDialogHTML(std::nullopt, false), "<style></style>Add New Link");
}

// The pages the program ships, not a fixture's: the program decides the
// title and the edit buttons even when the item's data could not be written.
TEST_F(LinkDialogTest, TheShippedTemplatesShowAnEditWhoseDataCouldNotBeWritten) {
    // The path is set when the tests are built and leads to the source tree. Copying those files
    // over the fixture's templates makes the checks below fail if a shipped template loses a
    // placeholder or renames an element.
    const std::string folder = VANTAREL_SOURCE_RESOURCES;
    for (const char* name : {"dialog.html", "group-dialog.html", "dialog-common.css", "dialog-common.js"}) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        installTemplate(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The byte 0xFF never occurs in UTF-8, so the JSON for this link fails to encode and the page
    // carries null as its data instead.
    QuickLink link{"id1", "bad \xff", "", "", "Finder", ""};  // cannot be encoded
    LinkGroup group;
    group.title = "bad \xff";
    struct Case {
        std::string page, title, buttons;
    };
    // The last case is an add, which has no data to begin with. It shows that null alone does not
    // make a page an edit, as the title and the buttons come from the program.
    const Case cases[] = {
        {app->generateDialogHTML(link, true), "Edit Link", kButtons},
        {app->generateGroupDialogHTML(group), "Edit Group", ""},
        {app->generateDialogHTML(std::nullopt, false), "Add New Link", ""},
    };
    for (const auto& c : cases) {
        const auto has = [&](const std::string& text) {
            return c.page.find(text) != std::string::npos;
        };
        EXPECT_TRUE(has("<title data-fill=\"title\">" + c.title + "</title>")) << c.title;
        EXPECT_TRUE(has("<h1 id=\"dialog-title\" data-fill=\"title\">" + c.title + "</h1>"))
            << c.title;
        // With no buttons expected, this asks for the closing tag right after the opening one, so
        // a group page or an add page with stray buttons fails.
        EXPECT_TRUE(has("data-fill=\"buttons\">" + c.buttons + "</div>")) << c.title;
        EXPECT_TRUE(has("id=\"dialog-data\">null</script>")) << c.title;
        EXPECT_FALSE(has("{{")) << c.title << ": a placeholder left unfilled";
    }
}

TEST_F(LinkDialogTest, PlaceholderTextInALinkIsNotFilledAgain) {
    // Values put into the page must not be searched for placeholders again. Filling them one after
    // another over the whole text would replace the ones in this title with button markup and
    // break the JSON around them.
    QuickLink link{"id1", "{{EDIT_BUTTONS}}{{DIALOG_TITLE}}", "", "", "", ""};
    const std::string page = app->generateDialogHTML(link, true);
    EXPECT_NE(page.find(R"("title":"{{EDIT_BUTTONS}}{{DIALOG_TITLE}}")"), std::string::npos);
}

// A successful edit first sets A and a2, so the two failed ones have something to overwrite if
// they record state too early. An add, by contrast, takes the group id without looking it up, and
// clears the link id and the edit flag.
TEST_F(LinkDialogTest, EditRecordsStateOnlyWhenTheLinkIsInThatGroup) {
    app->showEditDialog("A", "a2");
    app->closeDialog();
    app->showEditDialog("B", "a1");  // exists only in another group
    app->showEditDialog("Z", "a1");
    EXPECT_FALSE(app->dialogWindow);
    EXPECT_EQ(app->currentGroupId, "A");
    EXPECT_EQ(app->currentLinkId, "a2");
    app->showAddDialog("nowhere");
    EXPECT_EQ(app->currentGroupId, "nowhere");
    EXPECT_FALSE(app->currentLinkId);
    EXPECT_FALSE(app->isEditMode);
    // The newest dialog was opened for an add, so its first page must offer no delete button.
    EXPECT_EQ(dialogView()->loaded.at(0).find("Delete"), std::string::npos);
}

TEST_F(LinkDialogTest, AddingAppendsANewLinkThenSavesClosesAndReloads) {
    app->showAddDialog("A");
    // An empty title is accepted, and so is the empty payload in the body.
    postDialog(saveBody("save", ""));
    ASSERT_EQ(app->groups[0]->links.size(), 4u);
    const QuickLink& added = app->groups[0]->links.back();
    EXPECT_EQ(added.title, "");
    EXPECT_EQ(added.icon, "📁");
    // The message carries no id, so one is made for the new link; the test can check its length
    // but not its value.
    EXPECT_EQ(added.id.size(), 36u);
    EXPECT_EQ(stored(), app->groups);
    EXPECT_FALSE(app->dialogWindow);
    // The launch loaded the first page and the save the second.
    EXPECT_EQ(pagesLoaded(), 2);
}

TEST_F(LinkDialogTest, EditingChangesFieldsInPlace) {
    app->showEditDialog("A", "a2");
    // The body's empty payload replaces the old one: a member that is present but empty is a value
    // to store, not a sign to keep what was there.
    postDialog(saveBody("save", "Renamed"));
    const QuickLink& link = app->groups[0]->links[1];
    EXPECT_EQ(link.id, "a2");
    EXPECT_EQ(link.title, "Renamed");
    EXPECT_EQ(link.actionType, "Finder");
    EXPECT_EQ(link.payload, "");
    EXPECT_EQ(app->groups[0]->links.size(), 3u);
}

TEST_F(LinkDialogTest, BadBodiesLeaveTheDialogOpen) {
    app->showEditDialog("A", "a2");
    // In turn: no icon, a number for the color, and a duplicate without a payload. Duplicate needs
    // the full set of fields just as save does.
    postDialog(R"({"action":"save","title":"t","color":"c","actionType":"a","payload":"p"})");
    postDialog(R"({"action":"save","title":"t","icon":"i","color":1,"actionType":"a","payload":"p"})");
    postDialog(R"({"action":"duplicate","title":"t","icon":"i","color":"c","actionType":"a"})");
    EXPECT_TRUE(app->dialogWindow);
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
}

TEST_F(LinkDialogTest, DeleteAsksFirst) {
    app->showEditDialog("A", "a1");
    // Answers are indexes into the alert's buttons, so 1 is "Cancel" and 0, used further down, is
    // "Delete".
    fp.modal.alertAnswers = {1};
    postDialog(R"({"action":"delete"})");
    EXPECT_TRUE(app->dialogWindow);
    EXPECT_EQ(app->groups[0]->links.size(), 3u);
    EXPECT_EQ(fp.modal.alerts.at(0).messageText, "Delete this link?");
    EXPECT_EQ(fp.modal.alerts.at(0).informativeText, "\u201COne\u201D will be deleted.");
    EXPECT_EQ(fp.modal.alerts.at(0).buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    fp.modal.alertAnswers = {0};
    postDialog(R"({"action":"delete"})");
    // With a1 gone, a2 has moved up to the front.
    EXPECT_EQ(app->groups[0]->links[0].id, "a2");
    EXPECT_EQ(stored(), app->groups);
    EXPECT_FALSE(app->dialogWindow);
    EXPECT_EQ(pagesLoaded(), 2);
}

// No link stands behind an add dialog, so a confirmed delete has nothing to remove and writes
// nothing. The dialog still closes and the board is still loaded again, which makes the second
// page.
TEST_F(LinkDialogTest, ConfirmedDeleteInAnAddDialogOnlyCloses) {
    app->showAddDialog("A");
    fp.modal.alertAnswers = {0};
    postDialog(R"({"action":"delete"})");
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_FALSE(app->dialogWindow);
    EXPECT_EQ(pagesLoaded(), 2);
}

// What the dialog page shows is what it posts back when nothing was touched.
TEST_F(LinkDialogTest, SavingUnchangedLeavesTheStoredLinkByteIdentical) {
    // The values are ones that tidying would alter: spaces and a tab at the ends, an icon that is
    // a single space, an empty color, and a payload with mixed line endings and trailing newlines.
    // Trimming, newline conversion or a filled-in default anywhere between store, page and message
    // would change the stored bytes.
    QuickLink& link = app->groups[0].edit().links[1];
    link.title = "  spaced title\t";
    link.icon = " ";
    link.color = "";
    // Long, yet within what a payload may hold (65,536 characters).
    link.payload = "  cd /tmp && \\\n  echo \"<b>\" \r\n" + std::string(65000, 'x') + "\n\n  ";
    app->saveData();
    const std::string before = storedBytes();

    app->showEditDialog("A", "a2");
    const std::string& page = dialogView()->loaded.at(0);
    // Takes the JSON out of the page, from just past the two characters "L=" to the end of the
    // script. The first closing tag is the right one because a "<" within the data is written as
    // an escape, even the one in this payload.
    const auto start = page.find("L=") + 2;
    auto shown = nlohmann::json::parse(page.substr(start, page.find("</script>") - start));
    // Turns the shown data into the message the page would post: the action is added and the id
    // dropped, as the controller already knows which link is being edited.
    shown["action"] = "save";
    shown.erase("id");
    postDialog(shown.dump());
    EXPECT_FALSE(app->dialogWindow);
    // Compares raw bytes instead of parsed groups, so even a change of escaping or member order
    // would show.
    EXPECT_EQ(storedBytes(), before);

    // The save closed the dialog, so the duplicate needs a new one.
    app->showEditDialog("A", "a2");
    shown["action"] = "duplicate";
    postDialog(shown.dump());
    const QuickLink& copy = app->groups[0]->links.back();
    EXPECT_EQ(copy.payload, app->groups[0]->links[1].payload);
    EXPECT_EQ(copy.icon, " ");
}

// Messages that come in while the question is up wait for its answer; the
// answer applies to the link the question was about.
TEST_F(LinkDialogTest, DeleteConfirmedWhileAnotherEditArrivesDeletesTheLinkAskedAbout) {
    app->showEditDialog("A", "a1");
    fp.modal.alertAnswers = {0};
    // Runs while the alert is open, before its answer is returned. The posted edit of a3 must stay
    // waiting even though the queue is drained; if it ran now, the current link would become a3
    // and the confirmed delete would hit that one.
    fp.modal.duringModal = [&] {
        // The real modal loop runs queued work: this is what it would run.
        mainView().post(R"({"action":"editLink","linkId":"a3","groupId":"A"})");
        fp.mainQueue.drain();
        EXPECT_EQ(app->currentLinkId, "a1") << "an edit ran under the open question";
    };
    // When this returns, the question has been answered, a1 deleted and the waiting edit opened,
    // in that order. That is why a dialog is open at the end although the delete closed its own.
    postDialog(R"({"action":"delete"})");
    const auto& links = app->groups[0]->links;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "a2");
    EXPECT_EQ(links[1].id, "a3");
    EXPECT_EQ(stored(), app->groups);
    EXPECT_TRUE(app->dialogWindow) << "the edit that waited opens after the question";
    EXPECT_EQ(app->currentLinkId, "a3");
}

TEST_F(LinkDialogTest, DuplicateAppendsTheFormValuesAndKeepsTheOriginal) {
    app->showEditDialog("A", "a1");
    postDialog(saveBody("duplicate", "One"));
    ASSERT_EQ(app->groups[0]->links.size(), 4u);
    // The form held another icon and color than a1 may have, and saving them as a copy must not
    // touch a1 itself.
    EXPECT_EQ(app->groups[0]->links[0], sampleLibrary()[0]->links[0]);
    const QuickLink& copy = app->groups[0]->links.back();
    EXPECT_EQ(copy.title, "One");
    EXPECT_EQ(copy.icon, "📁");
    EXPECT_NE(copy.id, "a1");
    EXPECT_FALSE(app->dialogWindow);
}

}  // namespace
}  // namespace vantarel::testing
