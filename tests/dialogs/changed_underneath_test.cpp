// A dialog saved after the library changed while it was open: another
// program's edit taken in by the watcher, or an import from the terminal.
#include <functional>
#include <tuple>

#include "cli/command.h"
#include "library/store.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// A save body of the link dialog: the fields as `link` holds them.
std::string linkBody(const QuickLink& link, bool asNew = false, const char* action = "save") {
    // The body names no link or group, so the app must find the target from what it kept when the
    // dialog opened. It also sends every field, changed or not, so old values travel along with
    // the new ones.
    nlohmann::json body{{"action", action},         {"title", link.title},
                        {"icon", link.icon},         {"color", link.color},
                        {"actionType", link.actionType}, {"payload", link.payload}};
    if (asNew) body["asNew"] = true;
    return body.dump();
}

// Position, size, links and the collapsed state are not in the body, so whatever a saved group has
// for them comes from the app's side.
std::string groupBody(const LinkGroup& group, bool asNew = false) {
    nlohmann::json body{{"action", "saveGroup"}, {"title", group.title},
                        {"headerColor", group.headerColor}, {"bgColor", group.bgColor},
                        {"icon", group.icon}};
    if (asNew) body["asNew"] = true;
    return body.dump();
}

// `group` is an index, not an id. The result of the search is dereferenced unchecked, so `id` must
// be in that group.
QuickLink& linkIn(Library& library, int group, const std::string& id) {
    return *findLinkToEdit(library[group].edit().links, id);
}

// Each test opens a dialog, replaces the library with changeOutside, then posts a body built from
// the values the dialog was opened with, as a page that missed the change would.
class ChangedUnderneathTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }

    // Another program writes `library` to the stored file; the watcher takes it in.
    void changeOutside(const Library& library) {
        // Written straight into the fake's values, past the app's own saving, so the app learns of
        // it from the call below. A failed ASSERT here leaves this helper but not the calling
        // test.
        fp.preferences.values[kLibraryKey] = fake::Bytes{*encodeLibrary(library)};
        app->libraryChangedOutside();
        ASSERT_EQ(app->groups, library);
    }
    // What the open dialog page was last asked to run.
    std::string lastDialogScript() {
        // Empty when no dialog is open or its page ran nothing, so a comparison fails instead of
        // reading through null.
        return dialogView() && !dialogView()->evaluated.empty() ? dialogView()->evaluated.back() : "";
    }
    // Runs the command on the app directly; `replace` chooses between replacing the library and
    // adding to it.
    cli::Output import(const std::string& file, bool replace) {
        cli::Command command;
        command.verb = cli::Command::Verb::Import;
        command.file = file;
        command.replace = replace;
        return app->runCommand(command);
    }
};

// What the user changed in the dialog wins; what only the other program
// changed stays, wherever the link went.
TEST_F(ChangedUnderneathTest, ALinkSavedOverAnOutsideChangeSetsOnlyTheFieldsTheUserChanged) {
    // `outside` edits the library behind the open dialog, `typed` edits the fields as the dialog
    // showed them, and `groupAfter` is the index of the group where the link must be found.
    struct Case {
        const char* name;
        std::function<void(Library&)> outside;
        std::function<void(QuickLink&)> typed;
        int groupAfter;
        QuickLink expected;
    };
    // The link as the dialog shows it at opening; both the typed fields and the expected results
    // start from a copy of it.
    const QuickLink two = sampleLibrary()[0]->links[1];
    auto with = [&](std::function<void(QuickLink&)> change) {
        QuickLink link = two;
        change(link);
        return link;
    };
    // In the first case the posted body still holds the old payload. As that equals the payload at
    // opening, it counts as untouched and "echo outside" stays, while the title differs and
    // becomes "Renamed".
    const Case cases[] = {
        {"another payload and icon outside, a new title typed",
         [](Library& l) { linkIn(l, 0, "a2").payload = "echo outside"; linkIn(l, 0, "a2").icon = "🛰️"; },
         [](QuickLink& l) { l.title = "Renamed"; }, 0,
         with([](QuickLink& l) { l.title = "Renamed"; l.payload = "echo outside"; l.icon = "🛰️"; })},
        {"the same field changed on both sides: the user's is the later",
         [](Library& l) { linkIn(l, 0, "a2").payload = "echo outside"; },
         [](QuickLink& l) { l.payload = "echo typed"; l.actionType = "Terminal"; }, 0,
         with([](QuickLink& l) { l.payload = "echo typed"; l.actionType = "Terminal"; })},
        {"moved to another group and retitled outside, a colour picked",
         [](Library& l) {
             // A copy, taken before removeLink, because linkIn gives a reference into the list the
             // link is about to leave.
             QuickLink moved = linkIn(l, 0, "a2");
             moved.title = "Moved";
             removeLink(l[0].edit().links, "a2");
             l[1].edit().links.push_back(moved);
         },
         [](QuickLink& l) { l.color = "#ef4444"; }, 1,
         with([](QuickLink& l) { l.title = "Moved"; l.color = "#ef4444"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the result of the case before, so a2 is in group A with its first values when
        // the dialog opens.
        changeOutside(sampleLibrary());
        app->showEditDialog("A", "a2");
        Library outside = sampleLibrary();
        c.outside(outside);
        changeOutside(outside);
        // Starts from the link at opening, not from `outside`, so the fields the user left alone
        // are posted with out-of-date values.
        QuickLink typed = two;
        c.typed(typed);
        postDialog(linkBody(typed));
        EXPECT_FALSE(app->dialogWindow);
        const QuickLink* saved = findLink(app->groups[c.groupAfter]->links, "a2");
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(*saved, c.expected);
        // The sample has three links in A and one in B. A move that also left or restored a copy
        // in the old group would give 5.
        EXPECT_EQ(app->groups[0]->links.size() + app->groups[1]->links.size(), 4u) << "one a2, not two";
        // The stored library is compared after pending writes have finished; reading it sooner
        // could find the earlier one.
        fp.preferences.waitForWrites();
        EXPECT_EQ(stored(), app->groups);
    }
}

// The title, icon, position and links changed outside must survive a save that changes the
// background colour alone. The posted title and icon are the old ones, so they must be recognised
// as untouched.
TEST_F(ChangedUnderneathTest, AGroupSavedOverAnOutsideChangeSetsOnlyTheFieldsTheUserChanged) {
    app->showEditGroupDialog("A");
    Library outside = sampleLibrary();
    LinkGroup& changed = outside[0].edit();
    changed.title = "Renamed outside";
    changed.icon = "🛰️";
    changed.x = 400;
    changed.links.erase(changed.links.size() - 1);
    changeOutside(outside);
    LinkGroup typed = sampleLibrary()[0];
    typed.bgColor = "#f1f5f9";
    postDialog(groupBody(typed));
    LinkGroup expected = outside[0];
    expected.bgColor = "#f1f5f9";
    EXPECT_EQ(app->groups[0], expected);
    EXPECT_FALSE(app->dialogWindow);
}

// Save of a link removed meanwhile changes nothing and says so in the dialog,
// which keeps the user's text; Add as New then adds it.
TEST_F(ChangedUnderneathTest, ALinkRemovedMeanwhileIsToldAndAddedAsNewOnlyWhenAsked) {
    struct Case {
        const char* name;
        std::function<void(Library&)> outside;
        const char* told;
        int into;  // where Add as New puts it
    };
    const Case cases[] = {
        {"the link removed",
         [](Library& l) {
             // Index 1 is a2, the link being edited; group A itself stays, so Add as New has a
             // place to put it.
             l[0].edit().links.erase(1);
         },
         "targetGone('This link was removed from the library while the dialog was open. Your "
         "changes are kept here: \u201CAdd as New\u201D adds them to \u201CAlpha\u201D.')",
         0},
        {"its group removed too",
         [](Library& l) { l.erase(l.begin()); },
         "targetGone('This link was removed from the library while the dialog was open. Your "
         "changes are kept here: \u201CAdd as New\u201D adds them in a new group \u201CAlpha\u201D.')",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changeOutside(sampleLibrary());
        app->showEditDialog("A", "a2");
        Library outside = sampleLibrary();
        c.outside(outside);
        changeOutside(outside);
        // Zeroed after the outside change, so the count below covers the refused save alone.
        fp.preferences.writes = 0;
        QuickLink typed = sampleLibrary()[0]->links[1];
        typed.title = "Kept title";
        postDialog(linkBody(typed));
        EXPECT_TRUE(app->dialogWindow);
        EXPECT_EQ(app->groups, outside);
        EXPECT_EQ(fp.preferences.writes, 0);
        EXPECT_EQ(lastDialogScript(), c.told);

        // The same dialog is still open, and the same fields are sent again, now with asNew set.
        postDialog(linkBody(typed, true));
        EXPECT_FALSE(app->dialogWindow);
        // Two in both cases: either no group went, or B alone was left and a new "Alpha" was put
        // after it, which is why `into` is 1 there.
        ASSERT_EQ(app->groups.size(), 2u);
        const LinkGroup& into = app->groups[c.into];
        EXPECT_EQ(into.title, "Alpha");
        const QuickLink& added = into.links.back();
        EXPECT_EQ(added.title, "Kept title");
        EXPECT_EQ(added.payload, typed.payload);
        // The link gets a fresh id instead of taking back that of the removed one.
        EXPECT_NE(added.id, "a2");
        fp.preferences.waitForWrites();
        EXPECT_EQ(stored(), app->groups);
    }
}

// A group made again for a link keeps the look and place it was shown with.
TEST_F(ChangedUnderneathTest, AnAddedLinkWhoseGroupWentIsToldAndGetsItsGroupBack) {
    app->showAddDialog("A");
    Library outside = sampleLibrary();
    outside.erase(outside.begin());
    changeOutside(outside);
    // The id is empty because the link does not exist yet, and linkBody does not send it.
    const QuickLink typed{"", "Fresh", "📁", "#22c55e", "Shell", "true"};
    postDialog(linkBody(typed));
    EXPECT_EQ(lastDialogScript(),
              "targetGone('The group \u201CAlpha\u201D was removed from the library while the dialog "
              "was open. Your changes are kept here: \u201CAdd as New\u201D adds them in a new group "
              "\u201CAlpha\u201D.')");
    EXPECT_EQ(app->groups, outside);
    postDialog(linkBody(typed, true));
    ASSERT_EQ(app->groups.size(), 2u);
    const LinkGroup& made = app->groups[1];
    const Library sample = sampleLibrary();
    const LinkGroup& was = sample[0];
    EXPECT_NE(made.id, "A");
    // The body carried none of these group values, so the app must have kept them from when the
    // dialog opened. The id is left out of the comparison, being new.
    EXPECT_EQ(std::tie(made.title, made.x, made.y, made.w, made.h, made.headerColor, made.bgColor, made.icon),
              std::tie(was.title, was.x, was.y, was.w, was.h, was.headerColor, was.bgColor, was.icon));
    ASSERT_EQ(made.links.size(), 1u);
    EXPECT_EQ(made.links[0].title, "Fresh");
}

// a1 moves from A to B while its dialog is open. The copy must follow it: B goes from b1 to b1, a1
// and the duplicate, three links, and A keeps its other two.
TEST_F(ChangedUnderneathTest, ADuplicateGoesWhereTheLinkIsNow) {
    app->showEditDialog("A", "a1");
    Library outside = sampleLibrary();
    outside[1].edit().links.push_back(outside[0]->links[0]);
    outside[0].edit().links.erase(0);
    changeOutside(outside);
    postDialog(linkBody(sampleLibrary()[0]->links[0], false, "duplicate"));
    EXPECT_FALSE(app->dialogWindow);
    ASSERT_EQ(app->groups[1]->links.size(), 3u);
    EXPECT_EQ(app->groups[1]->links.back().title, "One");
    EXPECT_EQ(app->groups[0]->links.size(), 2u);
}

// The first half deletes a link that moved to another group, the second one that has already gone.
// Both close the dialog, and the board's notice tells them apart.
TEST_F(ChangedUnderneathTest, DeleteTakesTheLinkWhereItIsNowAndTellsWhenItIsGone) {
    app->showEditDialog("A", "a1");
    Library outside = sampleLibrary();
    outside[1].edit().links.push_back(outside[0]->links[0]);
    outside[0].edit().links.erase(0);
    changeOutside(outside);
    app->boardPageReady();  // the page drawn anew after the outside change
    // The answer waits in a queue for the confirmation that deleteFromDialog shows; 0 is the
    // button that deletes.
    fp.modal.alertAnswers.push_back(0);
    app->deleteFromDialog();
    EXPECT_EQ(fp.modal.alerts.back().informativeText, "\u201COne\u201D will be deleted.");
    EXPECT_FALSE(app->dialogWindow);
    ASSERT_EQ(app->groups[1]->links.size(), 1u) << "the moved link was not deleted";
    EXPECT_EQ(app->groups[1]->links[0].id, "b1");
    EXPECT_EQ(app->groups[0]->links.size(), 2u);
    app->boardPageReady();  // and after the delete
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "Deleted \u201COne\u201D");

    app->showEditDialog("B", "b1");
    // Copied from the current library, not the sample, because a1 has been deleted by now and must
    // not come back.
    Library without = app->groups;
    without[1].edit().links.erase(0);
    changeOutside(without);
    app->boardPageReady();
    fp.modal.alertAnswers.push_back(0);
    app->deleteFromDialog();
    EXPECT_FALSE(app->dialogWindow);
    // Nothing was left to delete, so the library must stay exactly as the other program wrote it.
    EXPECT_EQ(app->groups, without);
    app->boardPageReady();
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "The link was already gone from the library");
}

// Removing the last group takes B away. Save must keep the dialog open and tell the user, and
// asNew then makes a group with the position and size B had, though the body sends neither.
TEST_F(ChangedUnderneathTest, AGroupRemovedMeanwhileIsToldAndAddedAsNewOnlyWhenAsked) {
    app->showEditGroupDialog("B");
    Library outside = sampleLibrary();
    outside.pop_back();
    changeOutside(outside);
    LinkGroup typed = sampleLibrary()[1];
    typed.title = "Kept name";
    postDialog(groupBody(typed));
    EXPECT_TRUE(app->dialogWindow);
    EXPECT_EQ(app->groups, outside);
    EXPECT_EQ(lastDialogScript(),
              "targetGone('This group was removed from the library while the dialog was open. Your "
              "changes are kept here: \u201CAdd as New\u201D adds them as a new group, without links.')");
    postDialog(groupBody(typed, true));
    EXPECT_FALSE(app->dialogWindow);
    ASSERT_EQ(app->groups.size(), 2u);
    const LinkGroup& made = app->groups[1];
    EXPECT_NE(made.id, "B");
    EXPECT_EQ(std::tie(made.title, made.x, made.y, made.w, made.h), std::tie(typed.title, typed.x, typed.y, typed.w, typed.h));
    EXPECT_EQ(made.bgColor, typed.bgColor);
    // B held b1, but links do not come back with the group, as the message said.
    EXPECT_TRUE(made.links.empty());
    EXPECT_FALSE(made.collapsed);
}

// An import from the terminal waits for the user to close the dialog; the
// shortcut dialog holds nothing of the library.
TEST_F(ChangedUnderneathTest, ImportIsRefusedWhileALinkOrGroupDialogIsOpen) {
    // The backup holds a single group, so a replacing import is recognised by the one group left
    // at the end.
    dir.write("backup.json", *encodeLibrary(Library{makeGroup("Imported", 0, 0)}));
    const std::function<void()> opens[] = {
        [&] { app->showEditDialog("A", "a1"); },
        [&] { app->showAddDialog("A"); },
        [&] { app->showEditGroupDialog("A"); },
        [&] { app->showAddGroupDialog(); },
    };
    for (const auto& open : opens) {
        open();
        // Adding and replacing are both refused, with the reason on the error output and nothing
        // on the normal one.
        for (bool replace : {false, true}) {
            const auto out = import(dir.file("backup.json"), replace);
            EXPECT_EQ(out.status, 1);
            EXPECT_EQ(out.out, "");
            EXPECT_EQ(out.err,
                      "vantarel: a dialog is open in Vantarel's window; close it first, then try again.\n");
        }
        EXPECT_EQ(app->groups, sampleLibrary());
        app->cancelDialog();
    }
    // Eight refused imports, two for each of four dialogs, must not have written anything.
    EXPECT_EQ(fp.preferences.writes, 0);
    app->showShortcutDialog();
    EXPECT_EQ(import(dir.file("backup.json"), false).status, 0);
    app->cancelDialog();
    EXPECT_EQ(import(dir.file("backup.json"), true).status, 0);
    EXPECT_EQ(app->groups.size(), 1u);
}

}  // namespace
}  // namespace vantarel::testing
