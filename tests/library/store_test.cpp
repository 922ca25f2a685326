/*
 * Starts the application's delegate on a fake platform and checks how the library gets from the
 * stored preferences into memory and back. The tests put bytes into the fake store, make changes
 * as the board would, then compare three things: the groups in memory, the stored value and the
 * notices shown on the page. Much of it concerns trouble: values that cannot be decoded, writes
 * that fail or are blocked, and edits made by others while the program runs. The rule behind those
 * tests is that a stored value the program did not write itself is taken over or kept aside before
 * it is replaced. Notices count as delivered only once the page has reported with checkHealth that
 * it has loaded.
 */
#include "library/store.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using StoreTest = AppTest;

TEST_F(StoreTest, FirstStartStoresTheExampleLibrary) {
    launchWith(std::string{});
    ASSERT_EQ(app->groups.size(), 4u);
    const char* titles[] = {"VSCode", "Servers", "Segédappok", "Munka"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(app->groups[i]->title, titles[i]);
        EXPECT_EQ(app->groups[i]->links.size(), 4u);
    }
    // Identifiers are made anew for each example library, so this equality holds only if the very
    // groups in memory were the ones saved.
    EXPECT_EQ(stored(), app->groups);  // identifiers included
    EXPECT_EQ(app->groups[1]->links[1].icon, "🗄️");
    EXPECT_EQ(app->groups[3]->links[3].payload, "~/Documents/Notes");
    EXPECT_TRUE(fp.preferences.keptAside.empty());
}

TEST_F(StoreTest, SecondStartReadsTheSavedLibraryBack) {
    launchWith(std::string{});
    const Library first = app->groups;
    // A second platform with only the stored values carried over stands in for a restart: nothing
    // held in memory by the first delegate can help.
    fake::FakePlatform again;
    again.preferences.values = fp.preferences.values;
    auto second = std::make_shared<AppDelegate>(again.platform);
    second->loadData();
    EXPECT_EQ(second->groups, first);
    // Loading a readable library must not save it again.
    EXPECT_EQ(again.preferences.writes, 0);
}

// An empty array is a valid library with no groups, so it must not be mistaken for a missing one
// and filled with the examples.
TEST_F(StoreTest, StoredEmptyLibraryStaysEmpty) {
    launchWith("[]");
    EXPECT_TRUE(app->groups.empty());
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.values[kLibraryKey]).value, "[]");
}

TEST_F(StoreTest, UnreadableValueIsKeptAsideThenReplaced) {
    // The cases fail at different points: the first two are not complete JSON, the third is valid
    // JSON but not an array of groups, and the last leaves nothing to parse once the byte order
    // mark is taken off.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{{{ definitely not json"},
        {"truncated", R"([{"id":"G","title":"T","x":1,"y":2,"links":[)"},
        {"an object", R"({"groups":[]})"},
        {"a mark and nothing else", "\xEF\xBB\xBF"},
    };
    for (const auto& [name, bytes] : cases) {
        // A platform of its own for each case, or values kept aside earlier would add to the count
        // of one expected below.
        fake::FakePlatform p;
        p.preferences.values[kLibraryKey] = fake::Bytes{bytes};
        auto delegate = std::make_shared<AppDelegate>(p.platform);
        delegate->loadData();
        EXPECT_EQ(delegate->groups.size(), 4u) << name;
        ASSERT_EQ(p.preferences.keptAside.size(), 1u) << name;
        // The bytes are kept exactly as found, so a person can still repair them by hand.
        EXPECT_EQ(p.preferences.keptAside.begin()->second, fake::PrefValue{fake::Bytes{bytes}})
            << name;
        auto stored = p.preferences.dataForKey(kLibraryKey);
        ASSERT_TRUE(stored) << name;
        // With the old value out of the way the examples are saved at once, identifiers included.
        EXPECT_EQ(*decodeLibrary(*stored), delegate->groups) << name;
    }
}

TEST_F(StoreTest, StartUpNoticeWaitsForTheBoardPageThenSaysWhereTheFileWent) {
    startWith("{{{ not json");
    EXPECT_TRUE(boardNotices().empty()) << "a page that is still loading would drop it";
    EXPECT_TRUE(fp.notifications.sent.empty());
    // The page sends this when it has loaded, and the notice held back since the start is
    // delivered then.
    postBoard(R"({"action":"checkHealth"})");
    const auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The key of the entry is the place the value was moved to, and the notice has to name it so
    // the user can find the file.
    const std::string where = fp.preferences.keptAside.begin()->first;
    EXPECT_NE(notices[0]["detail"].get<std::string>().find(where), std::string::npos);
    postBoard(R"({"action":"checkHealth"})");
    EXPECT_EQ(boardNotices().size(), 1u) << "told once";
}

TEST_F(StoreTest, LibraryWithAByteOrderMarkIsRead) {
    launchWith("\xEF\xBB\xBF" + *encodeLibrary(sampleLibrary()));
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_TRUE(fp.preferences.keptAside.empty());
    app->moveGroup("A", 1, 1);
    // rfind with position 0 can match only at the very beginning, so a result of 0 means the text
    // starts with the bracket and not with a mark.
    EXPECT_EQ(storedBytes().rfind(R"([{"id":"A")", 0), 0u) << "writing never adds the mark";
}

// When the stored value can be neither read nor kept aside, it is the only
// copy of the user's library: nothing may be written over it in this run.
TEST_F(StoreTest, WhatCannotBeKeptAsideIsNeverWrittenOver) {
    // One of the two is set in each case: either there are bytes that do not decode, or the store
    // cannot hand over a value and gives a reason.
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // what is stored
        std::optional<std::string> unreadableBecause;
    };
    const Case cases[] = {
        {"keeping aside fails", std::string("{ half a library"), std::nullopt},
        {"not a regular file", std::nullopt, std::string("library.json is a folder")},
    };
    for (const auto& c : cases) {
        fake::FakePlatform p;
        p.preferences.failKeepAside = true;
        if (c.bytes) p.preferences.values[kLibraryKey] = fake::Bytes{*c.bytes};
        if (c.unreadableBecause) p.preferences.unreadable[kLibraryKey] = *c.unreadableBecause;
        auto delegate = std::make_shared<AppDelegate>(p.platform);
        delegate->applicationDidFinishLaunching();
        // Taken after the start, so it would not reveal a write made during launch; the count of
        // writes and the comparison with the original bytes cover that.
        const auto storedAfterStart = p.preferences.values;
        EXPECT_EQ(delegate->groups.size(), 4u) << c.name;
        // Two different kinds of change, as each of them would normally save.
        delegate->moveGroup(delegate->groups[0]->id, 5, 5);
        delegate->toggleCollapse(delegate->groups[1]->id);
        EXPECT_EQ(delegate->groups[0]->x, 5) << c.name << ": the change is kept in memory";
        EXPECT_EQ(p.preferences.writes, 0) << c.name;
        EXPECT_EQ(p.preferences.values, storedAfterStart) << c.name;
        if (c.bytes) {
            EXPECT_EQ(p.preferences.values[kLibraryKey], fake::PrefValue{fake::Bytes{*c.bytes}});
        }

        // This delegate runs on its own platform, so the page is reached through its web view and
        // not through the fixture's helpers.
        auto& page = dynamic_cast<fake::FakeWebView&>(*delegate->webView);
        page.post(R"({"action":"checkHealth"})");
        // Runs what is still waiting on the main queue before the page's calls are read.
        p.mainQueue.drain();
        std::vector<std::string> notices;
        // Each notice is flattened to text, so the searches below find the words in whichever
        // field they stand.
        for (const auto& notice : pageCalls(page, "showNotice")) notices.push_back(notice.dump());
        ASSERT_EQ(notices.size(), 1u) << c.name << ": told once";
        EXPECT_NE(notices[0].find("will not be saved"), std::string::npos) << notices[0];
        if (c.unreadableBecause) {
            EXPECT_NE(notices[0].find(*c.unreadableBecause), std::string::npos) << notices[0];
        }
    }
}

// Follows a failure to its end: two failed saves, one that works again, and one more that must
// stay silent.
TEST_F(StoreTest, FailedSavesAreToldInOneNoticeAndRetriedWithTheNextChange) {
    launchWith(sampleLibrary());
    fp.preferences.failWrites = true;
    app->moveGroup("A", 1, 1);
    app->moveGroup("A", 2, 2);
    auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& notice : notices) {
        EXPECT_EQ(notice["kind"], "error");
        EXPECT_EQ(notice["id"], notices[0]["id"]) << "a repeated failure replaces its notice";
        EXPECT_NE(notice["detail"].get<std::string>().find(fp.preferences.failReason),
                  std::string::npos);
    }
    // The store still holds the library from the launch while memory is already at x = 2; a failed
    // save rolls nothing back.
    EXPECT_EQ(stored(), sampleLibrary());
    EXPECT_EQ(app->groups[0]->x, 2);

    fp.preferences.failWrites = false;
    app->moveGroup("A", 3, 3);
    // The whole current library is written, so the next save that works also brings what the
    // failed ones missed.
    EXPECT_EQ(stored()[0]->x, 3);
    notices = boardNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2]["kind"], "info");
    EXPECT_EQ(notices[2]["title"], "Saved");
    // The same identifier as the errors, so the good news takes the place of the error on the page
    // instead of standing beside it.
    EXPECT_EQ(notices[2]["id"], notices[0]["id"]);
    app->moveGroup("A", 4, 4);
    EXPECT_EQ(boardNotices().size(), 3u) << "a save that always worked stays quiet";
}

TEST_F(StoreTest, BlockedStoreIsToldOnceAndNotWritten) {
    fp.preferences.blockedBecause = "Another copy of the program is running.";
    startWith(*encodeLibrary(sampleLibrary()));
    const auto before = fp.preferences.values;
    app->moveGroup("A", 1, 1);
    app->deleteLinkDirect("A", "a1");
    // Neither the move nor the deletion may reach a store that is blocked, not even as a partial
    // write.
    EXPECT_EQ(fp.preferences.values, before);
    postBoard(R"({"action":"checkHealth"})");
    // Only notices giving the blocking reason are counted, so unrelated ones, such as the offer to
    // undo the deletion, do not disturb the result.
    int told = 0;
    for (const auto& notice : boardNotices())
        if (notice["detail"].get<std::string>().find("Another copy") != std::string::npos) ++told;
    EXPECT_EQ(told, 1);
}

TEST_F(StoreTest, ValidOutsideEditReplacesTheBoardAndTheHistory) {
    launchWith(sampleLibrary());
    app->moveGroup("A", 1, 1);
    const Library other = {makeGroup("Elsewhere", 7, 7)};
    // The number of pages loaded so far; the outside edit must cause exactly one more, as the
    // board has to be redrawn.
    const int pages = pagesLoaded();
    fp.preferences.changeOutside(kLibraryKey, *encodeLibrary(other));
    EXPECT_EQ(app->groups, other);
    EXPECT_EQ(pagesLoaded(), pages + 1);
    // The one write is the move above.
    EXPECT_EQ(fp.preferences.writes, 1) << "what was read is not written back";
    postBoard(R"({"action":"undo"})");
    EXPECT_EQ(app->groups, other) << "steps taken on the old library are gone";
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["kind"], "info");
}

// The answer's change applies to the new version: saving the old one would lose the edit.
TEST_F(StoreTest, OutsideEditDuringAQuestionIsNotLost) {
    launchWith(sampleLibrary());
    // The outside version lacks group A and still has B, the group about to be deleted. Deleting B
    // from it leaves only "Elsewhere", whereas deleting it from the old library would leave A.
    Library other = {sampleLibrary()[1], makeGroup("Elsewhere", 7, 7)};
    other[0].edit().title = "Beta, edited elsewhere";
    fp.modal.alertAnswers = {0};
    // Runs while the question is open, between asking and the answer, which is the moment when the
    // library changes underneath the deletion.
    fp.modal.duringModal = [&] { fp.preferences.changeOutside(kLibraryKey, *encodeLibrary(other)); };
    app->deleteGroup("B");
    fp.mainQueue.drain();
    ASSERT_EQ(app->groups.size(), 1u);
    EXPECT_EQ(app->groups[0]->title, "Elsewhere");
    EXPECT_EQ(stored(), app->groups);
}

// An edit landing before the watch tells of it is found by the write itself.
TEST_F(StoreTest, AnOutsideVersionTheWriteFindsIsKeptAsideAndTold) {
    launchWith(sampleLibrary());
    const std::string theirs = *encodeLibrary({makeGroup("Elsewhere", 7, 7)});
    // Set directly and not through changeOutside, so the program is not told and can notice the
    // difference only when it comes to write.
    fp.preferences.values[kLibraryKey] = fake::Bytes{theirs};
    app->moveGroup("A", 1, 1);
    ASSERT_EQ(fp.preferences.keptAside.size(), 1u);
    const auto& [where, kept] = *fp.preferences.keptAside.begin();
    EXPECT_EQ(kept, fake::PrefValue{fake::Bytes{theirs}});
    EXPECT_EQ(stored(), app->groups);
    // Each notice that names the place adds one.
    int told = 0;
    for (const auto& notice : boardNotices())
        told += notice["detail"].get<std::string>().find(where) != std::string::npos;
    EXPECT_EQ(told, 1);
    // What is stored now is the program's own last write, which must not be taken for another
    // outside version.
    app->moveGroup("A", 2, 2);
    EXPECT_EQ(fp.preferences.keptAside.size(), 1u) << "our own version is not kept";
}

TEST_F(StoreTest, UnreadableOutsideEditIsKeptAsideBeforeTheNextSave) {
    launchWith(sampleLibrary());
    fp.preferences.changeOutside(kLibraryKey, "half written {");
    EXPECT_EQ(app->groups, sampleLibrary()) << "the board keeps what it showed";
    // The unreadable bytes stay where they are until there is something to save; only then do they
    // have to make room.
    EXPECT_EQ(storedBytes(), "half written {");
    ASSERT_EQ(boardNotices().size(), 1u);
    EXPECT_EQ(boardNotices()[0]["kind"], "error");

    // Keeping aside comes before writing, so when the first step fails the second must not happen,
    // and the change lives in memory only.
    fp.preferences.failKeepAside = true;
    app->moveGroup("A", 1, 1);
    EXPECT_EQ(storedBytes(), "half written {") << "not written over while it cannot be kept";

    fp.preferences.failKeepAside = false;
    // This save succeeds at both steps and stores the current library, including the move that
    // could not be saved before.
    app->moveGroup("A", 2, 2);
    ASSERT_EQ(fp.preferences.keptAside.size(), 1u);
    EXPECT_EQ(fp.preferences.keptAside.begin()->second,
              fake::PrefValue{fake::Bytes{"half written {"}});
    EXPECT_EQ(stored(), app->groups);
    app->moveGroup("A", 3, 3);
    EXPECT_EQ(fp.preferences.keptAside.size(), 1u) << "kept aside once";
}

TEST_F(StoreTest, GroupWithoutSizeIsWrittenBackWhole) {
    // The group has no size, colors, icon or collapsed state. Reading fills in the defaults, such
    // as 180 by 250, and the next save writes them out along with the new position.
    launchWith(R"([{"id":"G","title":"T","x":1,"y":2,"links":[]}])");
    app->moveGroup("G", 3, 4);
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.values[kLibraryKey]).value,
              R"([{"id":"G","title":"T","x":3,"y":4,"w":180,"h":250,"headerColor":"#1a202c",)"
              R"("bgColor":"#2d3748","icon":"","collapsed":false,"links":[]}])");
}

TEST_F(StoreTest, UnencodableLibraryLeavesThePreviousSaveAndIsTold) {
    launchWith(sampleLibrary());
    const auto before = fp.preferences.values[kLibraryKey];
    // The byte 0xFF cannot occur in valid UTF-8, so the library cannot be encoded as JSON. It is
    // set on the group directly, and saveData is called by hand to reach the failure.
    app->groups[0].edit().title = "bad \xff";
    app->saveData();
    // Encoding has to finish before the store is touched, or a failure would cost the previous
    // save.
    EXPECT_EQ(fp.preferences.values[kLibraryKey], before);
    EXPECT_EQ(app->groups[0]->title, "bad \xff");
    ASSERT_EQ(boardNotices().size(), 1u);
    EXPECT_EQ(boardNotices()[0]["kind"], "error");
}

TEST_F(StoreTest, ExampleLibrariesDifferOnlyInIdentifiers) {
    Library one = app->defaultGroups();
    Library two = app->defaultGroups();
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_NE(one[i]->id, two[i]->id);
        EXPECT_NE(one[i]->links[0].id, two[i]->links[0].id);
        // Copies the identifiers of the first library over those of the second. If the two are
        // equal afterwards, nothing else differed.
        two[i].edit().id = one[i]->id;
        for (std::size_t k = 0; k < one[i]->links.size(); ++k) two[i].edit().links[k].id = one[i]->links[k].id;
    }
    EXPECT_EQ(one, two);
    // Building the examples must not put them on the board.
    EXPECT_TRUE(app->groups.empty());
}

}  // namespace
}  // namespace vantarel::testing
