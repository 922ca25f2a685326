// The bookmark readers: each kind of file to the folders and bookmarks it gives.
#include "library/bookmarks.h"

#include <gtest/gtest.h>

#include "support/bookmark_files.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Folders one a line: "Title: text <address> | text <address>", then the skipped count.
std::string shown(const Bookmarks& bookmarks) {
    // The skipped count closes the text without a newline, so a result with no folders shows as
    // "skipped 0" alone. Expected strings in the tests must match this layout to the byte.
    std::string out;
    for (const auto& folder : bookmarks.folders) {
        out += folder.title + ":";
        // A folder that came back without bookmarks would still show as "Title:" here, so a reader
        // that wrongly kept an empty folder fails the comparison.
        for (std::size_t i = 0; i < folder.bookmarks.size(); ++i)
            out += (i ? " | " : " ") + folder.bookmarks[i].title + " <" + folder.bookmarks[i].address + ">";
        out += "\n";
    }
    return out + "skipped " + std::to_string(bookmarks.skipped);
}

// The charset argument changes only what the file claims about itself; the bytes a test appends
// are not converted. That lets a case declare one encoding and hold another. There is no H1 here,
// so a case without one shows the folder title used when the file names none.
std::string head(const std::string& charset = "UTF-8") {
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
           charset + "\">\n<TITLE>Bookmarks</TITLE>\n";
}

// Runs the HTML reader over small files and compares the whole result as text, so a wrong order,
// title, address or count fails alike.
TEST(BookmarkHtml, TableOfFiles) {
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    };
    // Folders are expected in the order they open, with the root first, even where its bookmark
    // comes last: Notes follows the whole Bookmarks bar in the first file but is listed before it.
    // Likewise "After deep" returns to Work once Deep has closed. A nested folder is titled by its
    // path, and the separator and description add nothing to the skipped count. In the encoding
    // cases, a lone byte E9 becomes é while the valid pair C3 AF in the same file still reads as
    // ï; with windows-1252 declared, that pair becomes two characters.
    const std::vector<Case> cases{
        {"nested folders, flattened; a separator; an empty folder; the root's own bookmarks",
         head() + R"(<H1>Bookmarks</H1>
<DL><p>
    <DT><H3 ADD_DATE="1" PERSONAL_TOOLBAR_FOLDER="true">Bookmarks bar</H3>
    <DL><p>
        <DT><A HREF="https://a.example/" ADD_DATE="1" ICON="data:image/png;base64,AAAA">A</A>
        <HR>
        <DT><H3>Work</H3>
        <DL><p>
            <DT><A HREF="https://w.example/">Wiki</A>
            <DT><H3>Deep</H3>
            <DL><p>
                <DT><A HREF="ftp://f.example/">Files</A>
            </DL><p>
            <DT><A HREF="https://w2.example/">After deep</A>
        </DL><p>
        <DT><H3>Empty</H3>
        <DL><p>
        </DL><p>
    </DL><p>
    <DT><A HREF="file:///home/u/notes.txt">Notes</A>
    <DD>A description, not a title
</DL><p>
)",
         "Bookmarks: Notes <file:///home/u/notes.txt>\n"
         "Bookmarks bar: A <https://a.example/>\n"
         "Bookmarks bar / Work: Wiki <https://w.example/> | After deep <https://w2.example/>\n"
         "Bookmarks bar / Work / Deep: Files <ftp://f.example/>\n"
         "skipped 0"},
        {"entities in titles and addresses; an unknown one stays as written",
         head() + "<H1>Menu</H1><DL><p><DT><A HREF=\"https://q.example/?a=1&amp;b=2\">Tom &amp; Jerry&#39;s &#x1F600; "
                  "&lt;3 &quot;x&quot; &eacute; &#150;</A></DL>",
         "Menu: Tom & Jerry's \U0001F600 <3 \"x\" &eacute; \u2013 <https://q.example/?a=1&b=2>\nskipped 0"},
        {"a bare < in a title, and a bookmark whose </A> is missing",
         head() + "<DL><p><DT><A HREF=\"https://l.example/\">a < b <= c</A>\n"
                  "<DT><A HREF='https://m.example/'>no end\n<DT><A HREF=https://n.example/>next</A></DL>",
         "Bookmarks: a < b <= c <https://l.example/> | no end <https://m.example/> | next <https://n.example/>\n"
         "skipped 0"},
        {"missing titles become the address; blanks and control characters fold to one space",
         head() + "<DL><p><DT><A HREF=\"https://x.example/\"></A><DT><A HREF=\"https://y.example/\">  Two\n   lines\tand\x01"
                  " more </A></DL>",
         "Bookmarks: https://x.example/ <https://x.example/> | Two lines and more <https://y.example/>\nskipped 0"},
        {"addresses no link opens are skipped and counted",
         head() + "<DL><p><DT><A HREF=\"javascript:alert(1)\">js</A><DT><A HREF=\"data:text/html,hi\">data</A>"
                  "<DT><A HREF=\"place:sort=8\">smart</A><DT><A>no address</A><DT><A HREF=\"HTTPS://UP.example/\">Up</A>"
                  "<DT><A HREF=\"about:blank\">blank</A></DL>",
         "Bookmarks: Up <HTTPS://UP.example/>\nskipped 5"},
        {"Windows-1252 bytes in a file that says UTF-8 (or nothing) are read as that",
         head() + "<DL><p><DT><A HREF=\"https://c.example/\">Caf\xe9 \x93quoted\x94 na\xc3\xafve</A></DL>",
         "Bookmarks: Caf\u00e9 \u201Cquoted\u201D na\u00efve <https://c.example/>\nskipped 0"},
        {"a file that declares Windows-1252 is read as that throughout",
         head("windows-1252") + "<DL><p><DT><A HREF=\"https://d.example/\">na\xc3\xafve</A></DL>",
         "Bookmarks: na\u00c3\u00afve <https://d.example/>\nskipped 0"},
        {"hostile titles stay the text they are",
         head() + "<DL><p><DT><A HREF=\"https://h.example/\">&lt;img src=x onerror=alert(1)&gt;</script>"
                  "<b>bold</b></A></DL>",
         "Bookmarks: <img src=x onerror=alert(1)></script><b>bold</b> <https://h.example/>\nskipped 0"},
        {"a file without the doctype, lower case tags",
         "<html><body><h1>Saved</h1><dl><dt><h3>Reading</h3><dl><dt><a href=\"https://r.example/\">R</a></dl></dl>",
         "Reading: R <https://r.example/>\nskipped 0"},
    };
    // The description goes into each failure message because the cases share one loop and a line
    // number would not tell them apart.
    for (const auto& c : cases) {
        const auto read = parseBookmarkHtml(c.file);
        // Reading the result below needs a value to be there. A failed assertion ends the whole
        // test, so the cases after it are not tried.
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(shown(*read), c.expected) << c.what;
    }
}

TEST(BookmarkHtml, Utf16FilesAreRead) {
    const std::string text = head() + "<DL><p><DT><A HREF=\"https://u.example/\">\xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x9e</A></DL>";
    // The same text as UTF-16, little-endian, with its byte order mark.
    std::string utf16 = "\xFF\xFE";
    // Converts only the kinds of character the text above holds: ASCII, two-byte sequences led by
    // C3, and one four-byte character. Another kind added to the text would land in the last
    // branch and come out as that same character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // ASCII keeps its value as the low byte, followed by a zero high byte. The zero is
            // appended as a char, since appending it as a string literal would add nothing.
            utf16 += static_cast<char>(c), utf16 += '\0';
        } else if (c == 0xC3) {
            // A lead byte of C3 stands for 0xC0 plus the low six bits of the next byte, which is
            // 0x40 plus that byte: for A9, 0x40 + 0xA9 = 0xE9, the letter é. The increment inside
            // the index uses up the second byte.
            utf16 += static_cast<char>(0x40 + static_cast<unsigned char>(text[++i])), utf16 += '\0';
        } else {  // U+1F31E as a surrogate pair
            // 0x1F31E less 0x10000 is 0xF31E. Its top ten bits, 0x3C, give the high half D83C and
            // its low ten bits, 0x31E, give the low half DF1E; each half is written low byte
            // first.
            utf16 += "\x3C\xD8\x1E\xDF";
            // Three steps here and one from the loop pass the four UTF-8 bytes of the character.
            i += 3;
        }
    }
    const auto read = parseBookmarkHtml(utf16);
    ASSERT_TRUE(read);
    EXPECT_EQ(shown(*read), "Bookmarks: \u00e9t\u00e9 \U0001F31E <https://u.example/>\nskipped 0");
}

TEST(BookmarkFormat, ByContentNotByName) {
    EXPECT_EQ(bookmarkFormatOf(head() + "<DL>"), BookmarkFormat::Html);
    // A UTF-8 byte order mark and blanks before the doctype must not hide the format.
    EXPECT_EQ(bookmarkFormatOf("\xEF\xBB\xBF  " + head()), BookmarkFormat::Html);
    EXPECT_EQ(bookmarkFormatOf(chromiumBookmarksFile()), BookmarkFormat::Chromium);
    // The length is given because the text holds a zero byte after its first 15 characters;
    // without it the string would end there and lose part of the SQLite header.
    EXPECT_EQ(bookmarkFormatOf(std::string("SQLite format 3\0rest", 20)), BookmarkFormat::Places);
    // Content that is JSON or HTML but not bookmarks counts as unknown too, such as an object
    // without roots or a plain web page.
    for (const std::string other : {"[]", "[{\"id\":\"x\"}]", "<html><body>Hello</body></html>", "", "   ",
                                    "{\"version\": 1}", "plain text"}) {
        EXPECT_FALSE(bookmarkFormatOf(other)) << other;
        // Starts with text in it to show that readBookmarks clears the message. An empty message
        // with no result means the format was not recognised; a damaged file of a known format
        // gives a reason instead.
        std::string problem = "left over";
        EXPECT_FALSE(readBookmarks(other, "", problem)) << other;
        EXPECT_EQ(problem, "") << other;
    }
}

// A root with bookmarks becomes a folder under its own name, and folders below it are titled by
// path, in the same form as the HTML reader gives.
TEST(ChromiumBookmarks, EachRootAndItsFolders) {
    const auto read = parseChromiumBookmarks(chromiumBookmarksFile());
    ASSERT_TRUE(read);
    EXPECT_EQ(shown(*read),
              "Bookmarks bar: Docs <https://docs.example/>\n"
              "Bookmarks bar / Dev: Tracker <https://bugs.example/>\n"
              "Other bookmarks: ftp://files.example/ <ftp://files.example/>\n"
              "Mobile bookmarks: Phone <https://m.example/>\n"
              "skipped 1");
}

TEST(ChromiumBookmarks, DamagedFilesAreRefusedWithAReason) {
    // The first text breaks off in the middle; the second is complete JSON whose roots have the
    // wrong type. Both must leave a reason, unlike content of an unknown format.
    for (const std::string bad : {std::string(R"({"roots": {"bookmark_bar": {"children": [)"),
                                  std::string(R"({"roots": 5})")}) {
        std::string problem;
        EXPECT_FALSE(readBookmarks(bad, "", problem)) << bad;
        EXPECT_NE(problem, "") << bad;
    }
    // Nested far deeper than any real tree: read without running out of stack.
    std::string deep = R"({"roots": {"other": {"name": "Other", "children": [)";
    // Opens 20,000 folders, one inside the other, so a reader that used one call per level would
    // need as many stack frames.
    for (int i = 0; i < 20000; ++i) deep += R"({"type": "folder", "name": "f", "children": [)";
    deep += R"({"type": "url", "name": "Bottom", "url": "https://deep.example/"})";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    // Closes, in order, the children list, the "other" root, the roots object and the file.
    deep += "]}}}";
    const auto read = parseChromiumBookmarks(deep);
    ASSERT_TRUE(read);
    // Only the innermost folder holds a bookmark of its own, so the thousands above it give no
    // entry.
    ASSERT_EQ(read->folders.size(), 1u);
    EXPECT_EQ(read->folders[0].bookmarks.at(0).title, "Bottom");
    // The full path would be "Other" and 20,000 times " / f", 80,005 bytes, so the title has to be
    // cut to stay within 16,384.
    EXPECT_LE(read->folders[0].title.size(), 4096u * 4) << "a title the records can hold";
}

// A missing file gives an empty string, just as an empty file does, so the check on the log below
// covers both.
std::string fileBytes(const TempDir& dir, const std::string& name) {
    return std::filesystem::exists(dir.path() / name) ? dir.read(name) : std::string();
}

TEST(PlacesDatabase, RootsFoldersAndTheWriteAheadLog) {
    TempDir dir;
    // Declared after the directory, so it is destroyed before it.
    PlacesFile places(dir.file("places.sqlite"));
    const std::string wal = fileBytes(dir, "places.sqlite-wal");
    ASSERT_FALSE(wal.empty()) << "the fixture keeps its rows in the log, as a running browser does";
    std::string problem;
    // The main file and its log are handed over as bytes. The rows are still in the log, so a
    // reader that ignored it would not find them.
    const auto read = readPlacesDatabase(dir.read("places.sqlite"), wal, problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(shown(*read),
              "Bookmarks Toolbar: Get Involved <https://www.mozilla.org/>\n"
              "Bookmarks Toolbar / Work: Wiki page <https://wiki.example/>\n"
              "Bookmarks Menu: https://news.example/ <https://news.example/>\n"
              "skipped 1");
    // The browser's file itself is never written by reading it.
    EXPECT_EQ(fileBytes(dir, "places.sqlite-wal"), wal);
}

TEST(PlacesDatabase, OtherDatabasesAndDamageAreToldApart) {
    TempDir dir;
    {
        // The block closes the database before its bytes are read back below.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("other.sqlite").c_str(), &db), SQLITE_OK);
        // A real SQLite file with an unrelated table: its header alone marks it as a places file,
        // so the refusal has to come from looking at the tables.
        sqlite3_exec(db, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string problem;
    EXPECT_FALSE(readBookmarks(dir.read("other.sqlite"), "", problem));
    EXPECT_NE(problem.find("no Firefox bookmarks"), std::string::npos) << problem;
    // SQLite's file header is 100 bytes long, so this cut keeps the mark that names the format and
    // loses the tables. It must be reported as damage, not as an unknown format.
    std::string cut = dir.read("other.sqlite").substr(0, 100);
    EXPECT_FALSE(readBookmarks(cut, "", problem));
    EXPECT_NE(problem, "");
}

}  // namespace
}  // namespace vantarel::testing
