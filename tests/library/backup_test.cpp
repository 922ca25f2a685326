/*
 * Exercises export and import of the library through the controller, with scripted answers in
 * place of the file panels and alerts. An import picks a file, decodes it, asks whether to replace
 * or merge, then changes the groups in memory, saves them and redraws the page; a refusal or
 * failure ends in a notice instead. The tests compare the groups in memory, the stored bytes and
 * the notices the page received. Answers have to be queued before the call that uses them up.
 */
#include "library/backup.h"
#include "library/store.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// The alert answers are button indexes: for the import alert 0 is Replace All, 1 is Merge (Add)
// and 2 is Cancel, while -1 stands for a dismissed alert.
class BackupTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    void importFile(const std::string& text, std::vector<int> answers) {
        dir.write("in.json", text);
        fp.modal.openAnswers.push_back(dir.file("in.json"));
        // Assigned, not appended, so that an answer an earlier import did not use cannot answer
        // this one's alert.
        fp.modal.alertAnswers.assign(answers.begin(), answers.end());
        app->importData();
    }
    void importFile(const std::string& text, int answer) { importFile(text, std::vector{answer}); }
};

TEST_F(BackupTest, ExportWritesTheLibraryAndNothingElse) {
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    const int pages = pagesLoaded();
    app->exportData();
    ASSERT_EQ(fp.modal.savePanels.size(), 1u);
    EXPECT_EQ(fp.modal.savePanels[0].nameFieldStringValue, "Vantarel-backup.json");
    EXPECT_EQ(fp.modal.savePanels[0].allowedContentTypes,
              std::vector<platform::ContentType>{platform::ContentType::Json});
    EXPECT_EQ(fp.files.written, std::vector<std::string>{dir.file("out.json")});
    EXPECT_EQ(dir.read("out.json"), *encodeLibrary(app->groups));
    // Exporting only reads the library: it saves nothing and does not reload the page, so the
    // notice appears on the page already shown.
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_EQ(pagesLoaded(), pages);
    EXPECT_TRUE(fp.modal.alerts.empty());
    ASSERT_EQ(boardNotices().size(), 1u) << "a finished export says where it wrote";
    EXPECT_EQ(boardNotices()[0]["kind"], "info");
    EXPECT_EQ(boardNotices()[0]["title"], "Exported 2 groups to " + dir.file("out.json"));
}

TEST_F(BackupTest, ExportOfEmptyLibraryIsAnEmptyArray) {
    app->groups.clear();
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "[]");
}

// Three exports go to the same path: one fails while encoding, one while writing the file, and one
// is cancelled. The first two each leave a notice naming the path, and the last leaves none, hence
// 2 notices.
TEST_F(BackupTest, FailedExportsAreToldAndLeaveTheOldFileWhole) {
    dir.write("out.json", "previous backup");
    app->groups[0].edit().title = "\xff";  // cannot be encoded
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "previous backup");
    // A library that can be encoded again, so the next failure can come only from writing the
    // file.
    app->groups = sampleLibrary();
    fp.files.failWritesWith = "Permission denied";
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "previous backup");
    fp.modal.saveAnswers.push_back(std::nullopt);  // cancelled: nothing to tell
    app->exportData();

    const auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& notice : notices) {
        EXPECT_EQ(notice["kind"], "error");
        EXPECT_NE(notice["title"].get<std::string>().find(dir.file("out.json")), std::string::npos);
    }
    EXPECT_EQ(notices[1]["detail"], "Permission denied");
}

TEST_F(BackupTest, ReplaceAllRoundTripsTheExport) {
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    const Library exported = app->groups;
    // Emptied in memory only, so whatever is there after the import must have come from the file.
    app->groups.clear();
    const int pages = pagesLoaded();
    fp.modal.openAnswers.push_back(dir.file("out.json"));
    fp.modal.alertAnswers.push_back(0);
    app->importData();
    EXPECT_EQ(app->groups, exported);
    EXPECT_EQ(stored(), exported);
    EXPECT_EQ(pagesLoaded(), pages + 1);
    ASSERT_EQ(fp.modal.alerts.size(), 1u);
    const auto& alert = fp.modal.alerts[0];
    EXPECT_EQ(alert.messageText, "Import Data");
    EXPECT_EQ(alert.informativeText, "Replace all existing data with imported data? (2 groups found)");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Replace All", "Merge (Add)", "Cancel"}));
    EXPECT_EQ(alert.defaultButton, 1) << "Return must merge, never replace";
    const auto& panel = fp.modal.openPanels.at(0);
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
}

TEST_F(BackupTest, ReplaceKeepsTheOldLibraryAsideAndUndoRestoresItByteForByte) {
    // Kept as raw bytes, not as a decoded library: the copy set aside and the result of Undo must
    // both match what was stored, down to the formatting.
    const std::string before = storedBytes();
    importFile(*encodeLibrary({makeGroup("Other", 1, 2)}), 0);
    ASSERT_EQ(app->groups.size(), 1u);
    ASSERT_EQ(fp.preferences.keptAside.size(), 1u);
    EXPECT_EQ(fp.preferences.keptAside.begin()->second, fake::PrefValue{fake::Bytes{before}});
    EXPECT_TRUE(fp.preferences.keptAside.begin()->first.starts_with(
        std::string(kLibraryKey) + ".before-replace-"))
        << "named for what it is: a readable library kept before a replace";

    app->boardPageReady();  // the redrawn page has loaded
    const auto notice = boardNotices().at(0);
    EXPECT_EQ(notice["action"]["label"], "Undo");
    EXPECT_NE(notice["detail"].get<std::string>().find(fp.preferences.keptAside.begin()->first),
              std::string::npos)
        << "the notice says where the old library went";
    // Does what a click on Undo does: the page posts the message that the notice carried, and
    // draining the queue lets the controller act on it.
    mainView().post(notice["action"]["message"].dump());
    fp.mainQueue.drain();
    EXPECT_EQ(storedBytes(), before);
    EXPECT_EQ(app->groups, sampleLibrary());
}

TEST_F(BackupTest, ReplaceThatCannotKeepTheOldLibraryReplacesNothing) {
    // Setting the old library aside comes before the replacement. When that step fails the import
    // stops there, with no write and the groups untouched.
    fp.preferences.failKeepAside = true;
    importFile(*encodeLibrary({makeGroup("Other", 1, 2)}), 0);
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
    ASSERT_EQ(boardNotices().size(), 1u);
    EXPECT_EQ(boardNotices()[0]["title"], "Nothing was replaced");
}

TEST_F(BackupTest, EmptyBackupAsksOnceMoreNamingWhatGoes) {
    importFile("[]", {0, 1});  // Replace All, then Cancel
    ASSERT_EQ(fp.modal.alerts.size(), 2u);
    EXPECT_EQ(fp.modal.alerts[0].informativeText,
              "Replace all existing data with imported data? (0 groups found)");
    const auto& confirm = fp.modal.alerts[1];
    // The counts are those of the current library, which would be lost, not those of the file,
    // which holds 0 groups.
    EXPECT_EQ(confirm.messageText, "Remove all 2 groups and 4 links?");
    EXPECT_EQ(confirm.buttons, (std::vector<std::string>{"Replace with Nothing", "Cancel"}));
    EXPECT_EQ(confirm.defaultButton, 1);
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);

    // The same file with both questions confirmed: only now is the library emptied, and the store
    // holds an empty array.
    importFile("[]", {0, 0});
    EXPECT_TRUE(app->groups.empty());
    EXPECT_EQ(storedBytes(), "[]");
}

TEST_F(BackupTest, MergingALibraryIntoItselfKeepsBothCopiesApart) {
    importFile(*encodeLibrary(sampleLibrary()), 1);
    ASSERT_EQ(app->groups.size(), 4u);
    std::set<std::string> ids;
    for (const LinkGroup& group : app->groups) {
        ids.insert(group.id);
        for (const auto& link : group.links) ids.insert(link.id);
    }
    // The sample has 2 groups and 4 links, so after the merge there are 4 and 8. A copy that kept
    // an identifier of its original would make the set smaller than 12.
    EXPECT_EQ(ids.size(), 4u + 8u) << "every group and link has its own identifier";
    EXPECT_TRUE(overlapFree(app->groups)) << "a copy on top of its original would hide it";
    for (std::size_t i = 0; i < 2; ++i) {
        const LinkGroup& original = app->groups[i];
        const LinkGroup& copy = app->groups[i + 2];
        EXPECT_EQ(copy.title, original.title);
        // moved as one block: the two copies lie as the originals do
        EXPECT_EQ(copy.x - app->groups[2]->x, original.x - app->groups[0]->x);
        EXPECT_EQ(copy.y - app->groups[2]->y, original.y - app->groups[0]->y);
        EXPECT_EQ(copy.links.size(), original.links.size());
    }
    EXPECT_EQ(stored(), app->groups);

    // Deleting the copy's link or the copy itself leaves the original alone.
    app->deleteLinkDirect(app->groups[2]->id, app->groups[2]->links[0].id);
    // Answers the question that deleting a group asks; 0 confirms it. The deletions go by
    // identifier, so an identifier shared with the original could remove the wrong one.
    fp.modal.alertAnswers = {0};
    app->deleteGroup(app->groups[3]->id);
    ASSERT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(app->groups[0], sampleLibrary()[0]);
    EXPECT_EQ(app->groups[1], sampleLibrary()[1]);
}

// With no groups to collide with, the merge has no reason to renumber or shift anything, so
// identifiers and positions come out as they are in the file.
TEST_F(BackupTest, MergeIntoAnEmptyLibraryIsExactlyTheFile) {
    app->groups.clear();
    importFile(*encodeLibrary(sampleLibrary()), 1);
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.modal.alerts[0].informativeText,
              "Replace all existing data with imported data? (2 groups found)");
}

TEST_F(BackupTest, BackupWithAByteOrderMarkIsRead) {
    importFile("\xEF\xBB\xBF" + *encodeLibrary({makeGroup("Marked", 500, 500)}), 1);
    ASSERT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(app->groups[2]->title, "Marked");
    // rfind with position 0 tests only the start of the text: the first stored byte must be the
    // bracket, not the mark.
    EXPECT_EQ(storedBytes().rfind("[", 0), 0u) << "writing never adds the mark";
}

TEST_F(BackupTest, RefusedOrCancelledImportsChangeNothing) {
    // In turn: an object instead of an array, an element that is no group, a group without its
    // required fields, cut-off JSON, text that is not JSON, and bytes that are not valid UTF-8.
    // The answer 0 would replace the library if one of them got as far as the alert.
    const char* refused[] = {"{}", "[1]", R"([{"id":"G"}])", "[", "plain text", "\xff\xfe"};
    for (const char* text : refused) importFile(text, 0);
    EXPECT_TRUE(fp.modal.alerts.empty()) << "a refused file must not reach the alert";
    EXPECT_EQ(boardNotices().size(), std::size(refused)) << "each refusal is told";
    fp.modal.alertAnswers.clear();
    importFile("[]", 2);  // Cancel
    importFile("[]", -1);  // dismissed
    fp.modal.openAnswers.push_back(dir.file("does-not-exist.json"));
    app->importData();
    fp.modal.openAnswers.push_back(dir.path().string());  // a folder
    app->importData();
    fp.modal.openAnswers.push_back(std::nullopt);
    app->importData();
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
    const auto notices = boardNotices();
    // The 6 refused texts plus the missing file and the folder make 8 notices. The cancelled or
    // dismissed alerts and the closed file panel add none, since the user chose those.
    ASSERT_EQ(notices.size(), std::size(refused) + 2);
    EXPECT_NE(notices.back()["detail"].get<std::string>().find("not a regular file"),
              std::string::npos);
}

TEST_F(BackupTest, MissingDefaultsAreFilledOnImport) {
    // Width and header color are absent here and get default values. That differs from the refused
    // group above, which has an identifier but no title or position.
    importFile(R"([{"id":"N","title":"New","x":5,"y":6,"links":[]}])", 1);
    ASSERT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(app->groups[2]->w, 180);
    EXPECT_EQ(app->groups[2]->headerColor, "#1a202c");
}

}  // namespace
}  // namespace vantarel::testing
