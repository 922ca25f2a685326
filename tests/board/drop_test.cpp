/*
 * Checks how data dropped on the board becomes links in the library. The first tests run the steps
 * on their own: choosing the types to read, turning data into items, naming the URIs the backend
 * must describe, and joining items with its answers into links. The place of the drop is read
 * separately from the page's JSON answer. DropTest then sends whole drops through the main view's
 * receiver, lets the file answers and the main queue run, and looks at the library, the stored
 * copy, the notices and undo.
 */
#include "board/drop_handler.h"
#include "board/drop_items.h"
#include "library/text_rules.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using platform::DropData;
using platform::DroppedFile;

// An existing file or folder, which dropLinks turns into a Finder link with the display name as
// its title.
DroppedFile file(const std::string& uri, const std::string& path, const std::string& name,
                 bool folder = false) {
    DroppedFile f{uri};
    f.path = path;
    f.exists = true;
    f.isFolder = folder;
    f.displayName = name;
    return f;
}

// A desktop entry that could be read. With an empty id it stands for one that is not installed,
// and its link then carries the name as payload too.
DroppedFile entry(const std::string& uri, const std::string& id, const std::string& name) {
    DroppedFile f{uri};
    f.isDesktopEntry = true;
    f.exists = true;
    f.appId = id;
    f.appName = name;
    return f;
}

// What the backend would answer about the URIs the cases name.
std::vector<DroppedFile> machine() {
    // Exists and is a desktop entry but has neither id nor name, so there is nothing to start and
    // no link comes of it.
    DroppedFile unreadable{"file:///home/me/broken.desktop"};
    unreadable.path = "/home/me/broken.desktop";
    unreadable.exists = true;
    unreadable.isDesktopEntry = true;
    // The URIs keep their percent escapes, since they are what an item is matched by; paths and
    // names are already decoded, as %20 to a blank.
    return {
        file("file:///home/me/notes.txt", "/home/me/notes.txt", "notes.txt"),
        file("file:///home/me/My%20Projects", "/home/me/My Projects", "My Projects", true),
        file("file:///home/me/caf%C3%A9.pdf", "/home/me/caf\u00e9.pdf", "caf\u00e9.pdf"),
        entry("file:///usr/share/applications/org.gnome.Calculator.desktop", "org.gnome.Calculator",
              "Calculator"),
        entry("file:///home/me/Desktop/mine.desktop", "", "My Tool"),
        entry("application://org.gnome.Calculator.desktop", "org.gnome.Calculator", "Calculator"),
        unreadable,
        DroppedFile{"file:///home/me/gone.txt"},
    };
}

// type, title, payload of each link, one line each.
std::string shown(const std::vector<QuickLink>& links) {
    std::string out;
    for (const auto& l : links) {
        out += l.actionType + " | " + l.title + " | " + l.payload + "\n";
        EXPECT_EQ(l.icon, "") << "a dropped link shows its real icon";
        // The ids cannot be known beforehand, so only their length is checked. DropTest's ids
        // relies on the same length to recognise new links.
        EXPECT_EQ(l.id.size(), 36u);
    }
    return out;
}

TEST(DropItems, EachKindOfDataGivesItsLinksInOrder) {
    struct Case {
        const char* what;
        std::vector<DropData> data;
        const char* links;
    };
    // In a URI list, blank lines and lines starting with # are skipped, and lines may end in CRLF
    // or LF. Plain text gives a link only when, without its outer blanks, it is a single http or
    // https address. Mozilla's form goes in pairs of address and title, and the last address, with
    // no title after it, serves as its own. A Netscape title is used only when its address is the
    // one in the URI list.
    const Case cases[] = {
        {"a file", {{"text/uri-list", "file:///home/me/notes.txt\r\n"}},
         "Finder | notes.txt | /home/me/notes.txt\n"},
        {"a folder, its name decoded by the backend",
         {{"text/uri-list", "file:///home/me/My%20Projects"}},
         "Finder | My Projects | /home/me/My Projects\n"},
        {"an address in a URI list", {{"text/uri-list", "https://example.org/a?b=1#c\n"}},
         "Chrome | https://example.org/a?b=1#c | https://example.org/a?b=1#c\n"},
        {"an address as plain text", {{"text/plain;charset=utf-8", "  http://example.org/\n"}},
         "Chrome | http://example.org/ | http://example.org/\n"},
        {"text that is not one address", {{"UTF8_STRING", "see http://example.org/ now"}}, ""},
        {"two addresses as text", {{"text/plain", "http://a.example/\nhttp://b.example/"}}, ""},
        {"a script address as text", {{"text/plain", "javascript:alert(1)"}}, ""},
        {"a URI list with comments, CRLF and blank lines",
         {{"text/uri-list",
           "# dragged from a file manager\r\nfile:///home/me/notes.txt\r\n\r\n# another\r\n"
           "https://example.org/\r\nfile:///home/me/caf%C3%A9.pdf\r\n"}},
         "Finder | notes.txt | /home/me/notes.txt\nChrome | https://example.org/ | https://example.org/\n"
         "Finder | caf\u00e9.pdf | /home/me/caf\u00e9.pdf\n"},
        {"Mozilla's form: an address and a title per item",
         {{"text/x-moz-url", "https://example.org/\r\nExample <b>Domain</b>\nhttps://b.example/\n"},
          {"text/uri-list", "https://ignored.example/"}},
         "Chrome | Example <b>Domain</b> | https://example.org/\n"
         "Chrome | https://b.example/ | https://b.example/\n"},
        {"the Netscape form titles the one address of a URI list",
         {{"text/uri-list", "https://example.org/\r\n"}, {"_NETSCAPE_URL", "https://example.org/\nExample"}},
         "Chrome | Example | https://example.org/\n"},
        {"a Netscape title for another address is not used",
         {{"text/uri-list", "https://example.org/"}, {"_NETSCAPE_URL", "https://other.example/\nOther"}},
         "Chrome | https://example.org/ | https://example.org/\n"},
        {"an installed desktop entry",
         {{"text/uri-list", "file:///usr/share/applications/org.gnome.Calculator.desktop"}},
         "App | Calculator | org.gnome.Calculator\n"},
        {"a desktop entry not installed starts by its name",
         {{"text/uri-list", "file:///home/me/Desktop/mine.desktop"}}, "App | My Tool | My Tool\n"},
        {"an application URI", {{"text/uri-list", "application://org.gnome.Calculator.desktop"}},
         "App | Calculator | org.gnome.Calculator\n"},
        {"an unreadable entry, a file not there and other schemes give nothing",
         {{"text/uri-list",
           "file:///home/me/broken.desktop\nfile:///home/me/gone.txt\nsmb://server/share\n"
           "data:text/html,x\nnot a uri\nfile:///home/me/notes.txt"}},
         "Finder | notes.txt | /home/me/notes.txt\n"},
        {"unknown types", {{"image/png", "file:///home/me/notes.txt"}}, ""},
    };
    for (const auto& c : cases) {
        const auto items = dropItems(c.data);
        // Each case gets every answer of machine(), so answers about URIs it did not drop must add
        // nothing.
        EXPECT_EQ(shown(dropLinks(items, machine())), c.links) << c.what;
    }
}

TEST(DropItems, TheTypesReadAreTheBestOffered) {
    using Types = std::vector<std::string>;
    // Mozilla's type already holds addresses and titles, so nothing else is read beside it.
    EXPECT_EQ(dropTypesToRead({"text/plain", "text/uri-list", "text/x-moz-url", "_NETSCAPE_URL"}),
              Types{"text/x-moz-url"});
    // A URI list has no titles, so the Netscape type is read along with it. The result follows
    // rank, not the order of the offer.
    EXPECT_EQ(dropTypesToRead({"UTF8_STRING", "_NETSCAPE_URL", "text/uri-list"}),
              (Types{"text/uri-list", "_NETSCAPE_URL"}));
    EXPECT_EQ(dropTypesToRead({"STRING", "UTF8_STRING"}), Types{"UTF8_STRING"});
    EXPECT_EQ(dropTypesToRead({"image/png", "application/x-rootwindow-drop"}), Types{});
}

TEST(DropItems, OnlyFilesAndApplicationsAreLookedAtEachOnce) {
    const auto items = dropItems({{"text/uri-list",
                                   "file:///a\nhttps://example.org/\nfile:///a\napplication://x.desktop\n"
                                   "FILE:///b\nftp://example.org/"}});
    EXPECT_EQ(urisToDescribe(items),
              (std::vector<std::string>{"file:///a", "application://x.desktop", "FILE:///b"}));
}

TEST(DropItems, HostileTitlesFallBackToTheAddress) {
    // The length is given because a plain C string would end at the NUL and leave just "A".
    const std::string nul("A\0B", 3);
    const std::string huge(kMaxTitleCharacters + 10, 'x');
    // These items skip dropItems, so dropLinks has to check the text itself. The titles hold a
    // NUL, ten characters too many, only blanks, and a cut-off UTF-8 character. No backend answers
    // are passed, as web addresses need none.
    auto links = dropLinks({{"https://example.org/", nul}, {"https://example.org/", huge},
                            {"https://example.org/", "   "}, {"https://example.org/", "Caf\xC3"},
                            {"https://example.org/\xFF", "Bad address"}},
                           {});
    ASSERT_EQ(links.size(), 4u) << "an address that is not UTF-8 gives none";
    for (const auto& link : links) EXPECT_EQ(link.title, "https://example.org/");
    // C0 80 is an overlong form of NUL, which UTF-8 does not allow.
    EXPECT_TRUE(dropItems({{"text/uri-list", "https://example.org/\xC0\x80"}}).empty())
        << "data that is not UTF-8 is none";
}

TEST(DropPlace, ThePagesAnswerReadStrictly) {
    // An answer has one of two shapes: a group with an index, or a point on the free board. The
    // members of the other shape stay empty or zero, so an empty groupId marks the point.
    EXPECT_EQ(dropPlace(R"({"groupId":"G","index":2})"), (DropPlace{"G", 2, 0, 0}));
    EXPECT_EQ(dropPlace(R"({"x":40,"y":300})"), (DropPlace{"", 0, 40, 300}));
    // Nothing is converted or rounded: 1.5 is no index and "1" no coordinate. An empty groupId
    // with an index is refused too, since it would read as a point.
    for (const char* refused : {"null", "", "[]", R"({"groupId":"G"})", R"({"groupId":"","index":0})",
                                R"({"groupId":"G","index":1.5})", R"({"x":"1","y":2})", "{"})
        EXPECT_FALSE(dropPlace(refused)) << refused;
}

class DropTest : public AppTest {
protected:
    void SetUp() override {
        launchWith(sampleLibrary());
        // The one file made known here; RefusedDropsChangeNothing counts on gone.txt not being in
        // the map.
        files.known["file:///home/me/notes.txt"] =
            file("file:///home/me/notes.txt", "/home/me/notes.txt", "notes.txt");
    }
    // A drop on the board as the backend hands it over, and what follows.
    bool drop(const std::string& placeJson, const std::string& uriList) {
        auto* receiver = mainView().dropReceiver;
        EXPECT_NE(receiver, nullptr) << "the board takes drops";
        // ASSERT_NE needs a function returning void, so the null case is left by hand before the
        // pointer is used.
        if (!receiver) return false;
        // The receiver says at once whether it takes the drop, before anything is known about the
        // files. answer() then delivers the descriptions and drain() runs what was put on the main
        // queue, so the order of these calls matters.
        const bool taken = receiver->didReceiveDrop({placeJson, {{"text/uri-list", uriList}}}, files);
        files.answer();
        fp.mainQueue.drain();
        app->boardPageReady();  // the redrawn page has loaded
        return taken;
    }
    // Sample links appear by their short ids such as a1, new ones by title, as their ids differ
    // from run to run.
    std::string ids(const LinkGroup& group) {
        std::string out;
        for (const auto& l : group.links) out += (l.id.size() == 36 ? l.title : l.id) + " ";
        return out;
    }
    fake::FakeDroppedFiles files;
};

TEST_F(DropTest, LinksLandAtTheDropIndexAsOneUndoableChange) {
    const int loads = pagesLoaded();
    // Index 1 lies between a1 and a2, and both links go in there in the order of the list.
    ASSERT_TRUE(drop(R"({"groupId":"A","index":1})", "file:///home/me/notes.txt\nhttps://example.org/\n"));
    EXPECT_EQ(ids(*app->groups[0]), "a1 notes.txt https://example.org/ a2 a3 ");
    EXPECT_EQ(ids(*stored()[0]), ids(*app->groups[0])) << "saved";
    // One reload for the whole drop, not one per link.
    EXPECT_EQ(pagesLoaded(), loads + 1) << "the board shows the new links";
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "Added 2 links");
    EXPECT_EQ(app->boardFocus.groupId, "A");

    // Past the end: at the end.
    ASSERT_TRUE(drop(R"({"groupId":"B","index":99})", "https://example.org/"));
    EXPECT_EQ(ids(*app->groups[1]), "b1 https://example.org/ ");

    // Undo goes backwards: the first takes the link out of B, the second takes both links out of A
    // in one step.
    app->undo();
    EXPECT_EQ(ids(*app->groups[1]), "b1 ");
    app->undo();
    EXPECT_EQ(ids(*app->groups[0]), "a1 a2 a3 ") << "one drop, one change";
    EXPECT_EQ(ids(*stored()[0]), "a1 a2 a3 ");
}

TEST_F(DropTest, ADropOnEmptyBoardMakesAGroupThere) {
    ASSERT_TRUE(drop(R"({"x":600,"y":400})", "file:///home/me/notes.txt"));
    ASSERT_EQ(app->groups.size(), 3u);
    const LinkGroup& made = *app->groups[2];
    EXPECT_EQ(made.title, "New Group");
    EXPECT_EQ(ids(made), "notes.txt ");
    EXPECT_EQ(made.links[0].actionType, "Finder");
    // The test asks only that the new group covers no other; it does not fix the group's place at
    // 600, 400.
    EXPECT_TRUE(overlapFree(app->groups));
    // A single link is named in the notice, where the two links above were counted.
    EXPECT_EQ(boardNotices().back()["title"], "Added \u201Cnotes.txt\u201D");
    app->undo();
    EXPECT_EQ(app->groups.size(), 2u);
}

TEST_F(DropTest, RefusedDropsChangeNothing) {
    // Refusal comes at two points. Without a place or any item the receiver returns false at once;
    // a missing file or an unknown group shows only later, so the drop is taken but nothing is
    // written.
    const int writes = fp.preferences.writes;
    EXPECT_FALSE(drop("null", "file:///home/me/notes.txt")) << "on the toolbar";
    EXPECT_FALSE(drop(R"({"groupId":"A","index":0})", "# nothing but a comment\r\n"));
    EXPECT_TRUE(drop(R"({"groupId":"A","index":0})", "file:///home/me/gone.txt"))
        << "taken, but the file is not there";
    EXPECT_TRUE(drop(R"({"groupId":"Z","index":0})", "https://example.org/")) << "a group gone meanwhile";
    EXPECT_EQ(fp.preferences.writes, writes);
    EXPECT_EQ(app->groups.size(), 2u);
    EXPECT_EQ(ids(*app->groups[0]), "a1 a2 a3 ");
}

}  // namespace
}  // namespace vantarel::testing
