// `vantarel import --browser NAME` and bookmark files given to `import FILE`,
// on the stored library, against a home folder of browsers made for the test.
#include "cli/command.h"
#include "library/store.h"
#include "support/bookmark_files.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

TEST(BrowserImportParse, WhatGoesWithBrowser) {
    struct Case {
        std::vector<std::string> words;
        bool ok;
        std::string inErr;
    };
    // A browser import parses with or without `--merge`, as it can only add; `--replace` is
    // refused.
    const std::vector<Case> cases{
        {{"import", "--browser", "firefox"}, true, ""},
        {{"import", "--browser=google-chrome", "--profile", "Profile 1", "--merge"}, true, ""},
        {{"import", "--browser", "firefox", "--replace"}, false, "cannot --replace"},
        {{"import", "--browser", "netscape"}, false, "no browser is called \u201Cnetscape\u201D; known: firefox"},
        {{"import", "--browser"}, false, "--browser needs a name"},
        {{"import", "--profile", "work", "f.json", "--merge"}, false, "--profile goes with --browser"},
        {{"import", "f.html", "--browser", "brave"}, false, "a file or --browser, not both"},
    };
    for (const auto& c : cases) {
        const auto parsed = cli::parseCommand(c.words);
        // `parseCommand` gives either a command or an `Output` with the usage error, so a null
        // pointer here means the words were accepted.
        const auto* usage = std::get_if<cli::Output>(&parsed);
        EXPECT_EQ(usage == nullptr, c.ok) << c.words[1] << " " << (usage ? usage->err : "");
        if (usage) {
            EXPECT_NE(usage->err.find(c.inErr), std::string::npos) << usage->err;
        }
    }
    // The name may follow an equals sign or stand as a word of its own, and a profile name may
    // hold a space.
    const auto command = std::get<cli::Command>(
        cli::parseCommand({"import", "--browser=google-chrome", "--profile", "Profile 1"}));
    EXPECT_EQ(command.browser, "google-chrome");
    EXPECT_EQ(command.profile, "Profile 1");
}

class BrowserImportTest : public ::testing::Test {
protected:
    fake::FakePreferences preferences;
    fake::FakeFiles files;
    fake::FakeLauncher launcher;
    FakeBrowserHome fake;

    // The library goes in as encoded bytes, the form in which `stored` reads it back after a
    // command.
    void SetUp() override { preferences.values[kLibraryKey] = fake::Bytes{*encodeLibrary(sampleLibrary())}; }
    Library stored() {
        return *decodeLibrary(std::get<fake::Bytes>(preferences.values.at(kLibraryKey)).value);
    }
    // Words that do not parse come back as their usage error, so a test sees one `Output` either
    // way. The fake home serves twice: as the folder that file names are taken from and as the
    // home in which browsers are looked for.
    cli::Output run(const std::vector<std::string>& words) {
        auto parsed = cli::parseCommand(words, fake.home);
        if (auto* usage = std::get_if<cli::Output>(&parsed)) return *usage;
        platform::HostInfo host;
        host.homeDirectory = fake.home;
        cli::Store store{preferences, files, launcher, host, 0};
        return cli::runOnStore(std::get<cli::Command>(parsed), store);
    }
};

TEST_F(BrowserImportTest, TableOfImports) {
    // Of these two links the library already holds one by the time the last row imports the file,
    // hence "1 already there".
    fake.dir.write("bookmarks.html",
                   "<!DOCTYPE NETSCAPE-Bookmark-file-1><DL><p><DT><A HREF=\"https://example.com/\">Ex</A>"
                   "<DT><A HREF=\"https://one.example/\">One</A></DL>");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out, inErr;
        std::size_t groupsAfter;
    };
    // The rows share one library and must keep their order. It starts with 2 groups; Chromium adds
    // 4 to make 6, and the same import again adds none. The work profile makes it 7 and Firefox
    // 10, the refused imports leave it there, and the bookmark file ends at 11. A new row shifts
    // the counts of those after it.
    const std::vector<Case> cases{
        {{"import", "--browser", "chromium"}, 0,
         "Imported 4 links in 4 groups\n1 entry was left out: only web (http, https, ftp) and file addresses "
         "become links.\n",
         "", 6},
        {{"import", "--browser", "chromium"}, 0, "Imported 0 links in 0 groups, 4 already there\n1 entry", "", 6},
        {{"import", "--browser", "chromium", "--profile", "work"}, 0, "Imported 1 link in 1 group\n", "", 7},
        {{"import", "--browser", "firefox", "--merge"}, 0, "Imported 3 links in 3 groups\n", "", 10},
        {{"import", "--browser", "firefox", "--profile", "old"}, 1, "",
         "nothing was imported from Firefox (old): ", 10},
        {{"import", "--browser", "firefox", "--profile", "gone"}, 1, "",
         "Firefox has no profile named \u201Cgone\u201D; its profiles: default-release, old.", 10},
        {{"import", "--browser", "vivaldi"}, 1, "",
         "no bookmarks of vivaldi were found in your home folder; found those of: Firefox, Chromium.", 10},
        {{"import", "bookmarks.html", "--replace"}, 1, "", "holds bookmarks, which are only ever added", 10},
        {{"import", "bookmarks.html", "--merge"}, 0, "Imported 1 link in 1 group, 1 already there\n", "", 11},
    };
    for (const auto& c : cases) {
        const std::string line = c.words[1] + " " + c.words[2] + (c.words.size() > 4 ? " " + c.words[4] : "");
        const auto out = run(c.words);
        EXPECT_EQ(out.status, c.status) << line << ": " << out.err;
        // Only the start of the output is compared, so a row may give just its first words, and an
        // empty text accepts any output.
        EXPECT_EQ(out.out.substr(0, c.out.size()), c.out) << line;
        EXPECT_NE(out.err.find(c.inErr), std::string::npos) << line << ": " << out.err;
        EXPECT_EQ(stored().size(), c.groupsAfter) << line;
    }
    // Imported links go into groups of their own and leave this one untouched.
    EXPECT_EQ(stored()[0], sampleLibrary()[0]) << "merged only: what was there stays";
}

}  // namespace
}  // namespace vantarel::testing
