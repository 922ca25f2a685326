#include "library/backup.h"
#include "library/file_io.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

class BackupTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    void importFile(const std::string& text, int answer) {
        dir.write("in.json", text);
        fp.modal.openAnswers.push_back(dir.file("in.json"));
        fp.modal.alertAnswers.push_back(answer);
        app->importData();
    }
};

TEST_F(BackupTest, ExportWritesTheLibraryAndNothingElse) {
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    const int pages = pagesLoaded();
    app->exportData();
    ASSERT_EQ(fp.modal.savePanels.size(), 1u);
    EXPECT_EQ(fp.modal.savePanels[0].nameFieldStringValue, "Vantarel-backup.json");
    EXPECT_EQ(fp.modal.savePanels[0].allowedContentTypes,
              std::vector<platform::ContentType>{platform::ContentType::Json});
    EXPECT_EQ(dir.read("out.json"), *encodeLibrary(app->groups));
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_EQ(pagesLoaded(), pages);
    EXPECT_TRUE(fp.modal.alerts.empty());
}

TEST_F(BackupTest, ExportOfEmptyLibraryIsAnEmptyArray) {
    app->groups.clear();
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "[]");
}

TEST_F(BackupTest, FailedExportLeavesTheOldFileWhole) {
    dir.write("out.json", "previous backup");
    app->groups[0].title = "\xff";  // cannot be encoded
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "previous backup");
    // A folder that does not exist: nothing written, nothing left behind.
    fp.modal.saveAnswers.push_back(dir.file("missing/out.json"));
    app->groups = sampleLibrary();
    app->exportData();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
    fp.modal.saveAnswers.push_back(std::nullopt);  // cancelled
    app->exportData();
    EXPECT_EQ(dir.read("out.json"), "previous backup");
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 4) << "temporary files left behind";  // 3 templates + out.json
}

TEST_F(BackupTest, ReplaceAllRoundTripsTheExport) {
    fp.modal.saveAnswers.push_back(dir.file("out.json"));
    app->exportData();
    const Library exported = app->groups;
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
    const auto& panel = fp.modal.openPanels.at(0);
    EXPECT_TRUE(panel.canChooseFiles);
    EXPECT_FALSE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.allowsMultipleSelection);
}

TEST_F(BackupTest, MergeAppendsTwiceWithTheSameIdentifiers) {
    const std::string backup = *encodeLibrary({sampleLibrary()[1]});
    importFile(backup, 1);
    importFile(backup, 1);
    ASSERT_EQ(app->groups.size(), 4u);
    EXPECT_EQ(app->groups[2], sampleLibrary()[1]);
    EXPECT_EQ(app->groups[3], sampleLibrary()[1]);
    EXPECT_EQ(fp.modal.alerts[0].informativeText,
              "Replace all existing data with imported data? (1 groups found)");
    EXPECT_EQ(stored(), app->groups);
}

TEST_F(BackupTest, EmptyBackupReplacesWithAnEmptyLibrary) {
    importFile("[]", 0);
    EXPECT_EQ(fp.modal.alerts.at(0).informativeText,
              "Replace all existing data with imported data? (0 groups found)");
    EXPECT_TRUE(app->groups.empty());
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.values["shortcutGroups"]).value, "[]");
}

TEST_F(BackupTest, RefusedOrCancelledImportsChangeNothing) {
    const char* refused[] = {"{}", "[1]", R"([{"id":"G"}])", "[", "plain text", "\xff\xfe"};
    for (const char* text : refused) importFile(text, 0);
    EXPECT_TRUE(fp.modal.alerts.empty()) << "a refused file must not reach the alert";
    fp.modal.alertAnswers.clear();
    importFile("[]", 2);  // Cancel
    importFile("[]", -1);  // dismissed
    fp.modal.openAnswers.push_back(dir.file("does-not-exist.json"));
    app->importData();
    fp.modal.openAnswers.push_back(std::nullopt);
    app->importData();
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
}

TEST_F(BackupTest, MissingDefaultsAreFilledOnImport) {
    importFile(R"([{"id":"N","title":"New","x":5,"y":6,"links":[]}])", 1);
    ASSERT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(app->groups[2].w, 180);
    EXPECT_EQ(app->groups[2].headerColor, "#1a202c");
}

TEST(AtomicWrite, ReplacesExistingFileAndCleansUp) {
    TempDir dir;
    dir.write("f.json", "old");
    EXPECT_TRUE(writeFileAtomically(dir.file("f.json"), "new"));
    EXPECT_EQ(dir.read("f.json"), "new");
    EXPECT_FALSE(writeFileAtomically(dir.file("nope/f.json"), "x"));
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vantarel::testing
