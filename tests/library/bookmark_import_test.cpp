// Bookmarks onto the board: merged, never twice, in free space, as one change.
#include "library/bookmark_import.h"

#include "library/browser_profiles.h"
#include "support/bookmark_files.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Builds the reader's result by hand; `skipped` is the number of entries it left out, which
// addBookmarks passes on in its counts.
Bookmarks marks(std::vector<BookmarkFolder> folders, std::size_t skipped = 0) {
    return {std::move(folders), skipped};
}

// The 3 added links are New, Into Alpha and Later. The 3 already there are Ex and Ex too, whose
// address the sample library holds, and New again, which repeats an address from the same import.
// Titles play no part in that comparison.
TEST(AddBookmarks, MergesWithoutRepeatsIntoFreeSpace) {
    Library library = sampleLibrary();
    const Library before = library;
    const auto counts = addBookmarks(
        library, marks({{"Reading", {{"Ex", "https://example.com/"}, {"New", "https://new.example/"},
                                     {"New again", "https://new.example/"}}},
                        {"Alpha", {{"Into Alpha", "https://alpha.example/"}}},
                        {"Nothing new", {{"Ex too", "https://example.com/"}}},
                        {"Reading", {{"Later", "https://later.example/"}}}},
                       3));
    EXPECT_EQ(counts.links, 3u);
    EXPECT_EQ(counts.groups, 2u) << "Reading (new) and Alpha (there already)";
    EXPECT_EQ(counts.alreadyThere, 3u);
    EXPECT_EQ(counts.skipped, 3u);
    // Two groups from the sample plus Reading. The second Reading folder joins the group made for
    // the first, and Nothing new makes no group because it has no new link left.
    ASSERT_EQ(library.size(), 3u);
    // What was there stays, but for the link added at the end of its namesake.
    EXPECT_EQ(library[1], before[1]);
    ASSERT_EQ(library[0]->links.size(), 4u);
    EXPECT_EQ(library[0]->links[3].title, "Into Alpha");
    const LinkGroup& reading = library[2];
    EXPECT_EQ(reading.title, "Reading");
    ASSERT_EQ(reading.links.size(), 2u);
    const QuickLink& link = reading.links[0];
    EXPECT_EQ(link.title, "New");
    EXPECT_EQ(link.actionType, "Chrome");
    EXPECT_EQ(link.payload, "https://new.example/");
    EXPECT_EQ(link.icon, "") << "no icon of its own: the board shows the site's";
    EXPECT_EQ(link.id.size(), 36u);
    EXPECT_EQ(reading.links[1].title, "Later");
    EXPECT_TRUE(overlapFree(library));
}

TEST(AddBookmarks, ManyFoldersLandAsColumnsNoneOnAnother) {
    Library library = sampleLibrary();
    std::vector<BookmarkFolder> folders;
    for (int i = 0; i < 12; ++i) {
        BookmarkFolder folder{"F" + std::to_string(i), {}};
        // Folder i gets i + 1 links, so the 12 folders hold 1 + 2 + ... + 12 = 78. Each address is
        // different, so none is dropped as a repeat.
        for (int j = 0; j <= i; ++j)
            folder.bookmarks.push_back({"L", "https://f" + std::to_string(i) + ".example/" + std::to_string(j)});
        folders.push_back(std::move(folder));
    }
    const auto counts = addBookmarks(library, marks(std::move(folders)), {0, 0, 1000, 700});
    EXPECT_EQ(counts.groups, 12u);
    EXPECT_EQ(counts.links, 78u);
    EXPECT_TRUE(overlapFree(library));
    // Starts at 2 to pass over the sample's own groups; the height limits are checked on the new
    // ones. The last has 12 links against 1 in the first, so it must be taller.
    for (std::size_t i = 2; i < library.size(); ++i) {
        EXPECT_GE(library[i]->h, 120);
        EXPECT_LE(library[i]->h, 480);
        EXPECT_GE(library[i]->x, 0);
        EXPECT_GE(library[i]->y, 0);
    }
    EXPECT_GT(library.back()->h, library[2]->h) << "a group is as tall as its links, up to a limit";
}

// The numbers in each case are links, groups, already there and skipped, in that order. The part
// about links already there is dropped when it is 0, the detail is empty when nothing was skipped,
// and a count of 1 takes the singular while 0 takes the plural.
TEST(AddBookmarks, SummaryWords) {
    struct Case {
        BookmarkCounts counts;
        std::string summary, detail;
    };
    for (const auto& c : std::vector<Case>{
             {{212, 9, 14, 0}, "Imported 212 links in 9 groups, 14 already there", ""},
             {{1, 1, 0, 1}, "Imported 1 link in 1 group",
              "1 entry was left out: only web (http, https, ftp) and file addresses become links."},
             {{0, 0, 5, 2}, "Imported 0 links in 0 groups, 5 already there",
              "2 entries were left out: only web (http, https, ftp) and file addresses become links."}}) {
        EXPECT_EQ(bookmarkSummary(c.counts), c.summary);
        EXPECT_EQ(bookmarkSummaryDetail(c.counts), c.detail);
    }
}

TEST(BrowserProfiles, FoundWithTheirDefaults) {
    FakeBrowserHome fake;
    // The second value is the $XDG_CONFIG_HOME folder; left empty, the browsers are looked for
    // under the home folder alone.
    const auto browsers = findBrowsers({fake.home, ""});
    ASSERT_EQ(browsers.size(), 2u);
    EXPECT_EQ(browsers[0].id, "firefox");
    ASSERT_EQ(browsers[0].profiles.size(), 2u);
    EXPECT_EQ(browsers[0].profiles[0].name, "default-release") << "the install's default comes first";
    EXPECT_TRUE(browsers[0].profiles[0].isDefault);
    EXPECT_EQ(browsers[1].id, "chromium");
    ASSERT_EQ(browsers[1].profiles.size(), 2u);
    EXPECT_EQ(browsers[1].profiles[0].folder, "Default");
    EXPECT_EQ(browsers[1].profiles[0].name, "Person 1");
    EXPECT_EQ(browsers[1].profiles[1].name, "Work");
    // An empty name picks the default profile. Otherwise the text may be the displayed name, in
    // any case, or the folder name: "work" and "Profile 1" both lead to the same profile. An
    // unknown name gives null instead of falling back to the default.
    EXPECT_EQ(chooseProfile(browsers[1], "")->folder, "Default");
    EXPECT_EQ(chooseProfile(browsers[1], "work")->folder, "Profile 1");
    EXPECT_EQ(chooseProfile(browsers[1], "Profile 1")->name, "Work");
    EXPECT_EQ(chooseProfile(browsers[1], "nobody"), nullptr);
    // A Flatpak's profiles join its browser's; $XDG_CONFIG_HOME is where Chromium looks.
    writeFileAt(fake.home + "/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Bookmarks",
                chromiumBookmarksFile());
    writeFileAt(fake.home + "/elsewhere/google-chrome/Default/Bookmarks", chromiumBookmarksFile());
    // With a config folder given, the Chromium profiles found before are no longer listed, while
    // Firefox and the Flatpak profile are still found through the home folder.
    const auto more = findBrowsers({fake.home, fake.home + "/elsewhere"});
    std::vector<std::string> ids;
    for (const auto& browser : more) ids.push_back(browser.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"firefox", "google-chrome", "brave"}));
    EXPECT_EQ(more[2].profiles.at(0).name, "Default (Flatpak)");
    EXPECT_TRUE(findBrowsers({fake.home + "/nothing-here", ""}).empty());
}

class BookmarkImportTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // The title of the newest notice, once the redrawn page has loaded.
    std::string lastNoticeTitle() {
        // An import redraws the page, so its notice is looked for only after the new page has
        // reported that it is up. Calling this without a preceding import reports ready again all
        // the same.
        app->boardPageReady();
        const auto notices = boardNotices();
        return notices.empty() ? "(none)" : notices.back()["title"].get<std::string>();
    }
};

// The file has four links: one already on the board, one each in Tools and Read, and a javascript:
// address, which cannot become a link. That gives the 2 added, 1 already there and 1 left out in
// the notice. The two folders become two groups.
TEST_F(BookmarkImportTest, ImportTakesABookmarkFileAsOneUndoableChange) {
    dir.write("bookmarks.html",
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<H1>Bookmarks</H1><DL><p>"
              "<DT><A HREF=\"https://example.com/\">On the board already</A>"
              "<DT><H3>Tools</H3><DL><p><DT><A HREF=\"https://tools.example/\">&lt;/script&gt;&lt;img src=x "
              "onerror=alert(1)&gt;</A><DT><A HREF=\"javascript:go()\">Bookmarklet</A></DL>"
              "<DT><H3>Read</H3><DL><p><DT><A HREF=\"https://read.example/\">Read</A></DL></DL>");
    fp.modal.openAnswers.push_back(dir.file("bookmarks.html"));
    const int pages = pagesLoaded();
    app->importData();
    EXPECT_EQ(fp.modal.openPanels.at(0).allowedContentTypes,
              std::vector<platform::ContentType>{platform::ContentType::Importable});
    EXPECT_TRUE(fp.modal.alerts.empty()) << "bookmarks are only added: nothing to ask";
    ASSERT_EQ(app->groups.size(), 4u);
    EXPECT_EQ(app->groups[2]->title, "Tools");
    // The entities in the file are decoded, so the stored title holds real angle brackets.
    // Escaping is left to the step that builds the page, which the search for an image tag below
    // checks.
    EXPECT_EQ(app->groups[2]->links[0].title, "</script><img src=x onerror=alert(1)>");
    EXPECT_EQ(stored(), app->groups);
    EXPECT_EQ(pagesLoaded(), pages + 1);
    EXPECT_EQ(app->generateHTML().find("<img"), std::string::npos) << "the title stays text in the page";
    app->boardPageReady();
    const auto notice = boardNotices().back();
    EXPECT_EQ(notice["title"], "Imported 2 links in 2 groups, 1 already there");
    EXPECT_NE(notice["detail"].get<std::string>().find("1 entry was left out"), std::string::npos);
    ASSERT_EQ(notice["action"]["label"], "Undo");
    // Posts the notice's own message back, as its Undo button would. The groups and the store must
    // both return to the sample.
    mainView().post(notice["action"]["message"].dump());
    fp.mainQueue.drain();
    EXPECT_EQ(app->groups, sampleLibrary()) << "one Undo takes the whole import back";
    EXPECT_EQ(stored(), sampleLibrary());
}

TEST_F(BookmarkImportTest, FilesThatAreNeitherAreRefusedWithTheReason) {
    dir.write("page.html", "<html><body>Just a page</body></html>");
    // Cut-off JSON that still shows the layout of a Chromium bookmark file. It is told as damaged,
    // whereas the page above is told as a file of neither kind.
    dir.write("Bookmarks", R"({"roots": {"bookmark_bar": )");
    // Both answers are queued up front; each importData() call takes the next one, so the notices
    // come in the same order as the names.
    for (const char* name : {"page.html", "Bookmarks"}) fp.modal.openAnswers.push_back(dir.file(name));
    app->importData();
    app->importData();
    EXPECT_EQ(app->groups, sampleLibrary());
    const auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0]["detail"].get<std::string>().find("is not a library backup or bookmark file"),
              std::string::npos);
    EXPECT_NE(notices[1]["detail"].get<std::string>().find("damaged"), std::string::npos) << notices[1];
}

TEST_F(BookmarkImportTest, FromABrowserListsThoseFoundAndImportsTheChosenOne) {
    FakeBrowserHome fake;
    // Points the search at the prepared home, so the result does not depend on the browsers
    // installed on the machine running the test.
    fp.platform.host.homeDirectory = fake.home;
    fp.modal.alertAnswers = {5, 2};  // Cancel, then Chromium's default profile
    app->importFromBrowser();
    ASSERT_EQ(fp.modal.alerts.size(), 1u);
    // One button for each profile, not for each browser, with Cancel last. The answers below are
    // positions in this list: 0 is Firefox (default-release), 1 is Firefox (old) and 2 is Chromium
    // (Person 1).
    EXPECT_EQ(fp.modal.alerts[0].buttons,
              (std::vector<std::string>{"Firefox (default-release)", "Firefox (old)", "Chromium (Person 1)",
                                        "Chromium (Work)", "Cancel"}));
    EXPECT_EQ(app->groups, sampleLibrary());
    app->importFromBrowser();
    // The 2 groups of the sample and 4 from the chosen profile.
    ASSERT_EQ(app->groups.size(), 6u);
    EXPECT_EQ(app->groups[2]->title, "Bookmarks bar");
    EXPECT_EQ(lastNoticeTitle(), "Imported 4 links in 4 groups");

    // Firefox's database, from the copy, its newest rows in the log included.
    fp.modal.alertAnswers = {0};
    app->importFromBrowser();
    EXPECT_EQ(lastNoticeTitle(), "Imported 3 links in 3 groups");
    EXPECT_EQ(app->groups.back()->title, "Bookmarks Menu");
    // A profile whose file is no database is told, and changes nothing.
    const Library before = app->groups;
    // Firefox (old) is offered although its file cannot be read: the failure shows only once the
    // profile is chosen, and then names it in the notice.
    fp.modal.alertAnswers = {1};
    app->importFromBrowser();
    EXPECT_EQ(app->groups, before);
    EXPECT_EQ(lastNoticeTitle(), "Nothing was imported from Firefox (old)");
}

TEST_F(BookmarkImportTest, NoBrowserFoundIsSaidWithWhatToDoInstead) {
    TempDir empty;
    // An existing but empty home, so the search itself works and finds nothing. No list is shown,
    // since it would offer only Cancel.
    fp.platform.host.homeDirectory = empty.path().string();
    app->importFromBrowser();
    EXPECT_TRUE(fp.modal.alerts.empty());
    EXPECT_EQ(lastNoticeTitle(), "No browser bookmarks were found");
    // The same request again, this time as a message from the page. It must arrive at the same
    // method and so add a second notice.
    postBoard(R"({"action":"importFromBrowser"})");
    EXPECT_EQ(boardNotices().size(), 2u) << "the board's button reaches it";
}

}  // namespace
}  // namespace vantarel::testing
