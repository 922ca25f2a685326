// The backend's services that need no display: preferences on disk and
// template lookup.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>

#include "backend_test_support.h"
#include "store_test_support.h"
#include "platform/gtk/gtk_preferences.h"
#include "platform/gtk/gtk_resources.h"

using vantarel::gtk::FilePreferences;
using namespace backend_test;

namespace {

using Preferences = Scratch;

TEST_F(Preferences, CreatesItsFolderPrivateAndKeepsTheLibraryAsReadableJson) {
    // Neither "config" nor "vantarel" exists yet; both have to be made on the way to the first
    // write.
    FilePreferences prefs((root / "config" / "vantarel").string());
    EXPECT_FALSE(prefs.dataForKey("shortcutGroups"));
    ASSERT_TRUE(prefs.setData("shortcutGroups", "[{\"id\":\"é\"}]").ok);
    // The value is stored byte for byte: é is not escaped and the JSON is not laid out anew.
    EXPECT_EQ(readFile(root / "config" / "vantarel" / "library.json"), "[{\"id\":\"é\"}]");
    // The mask drops the set-id and sticky bits, leaving 0700 to compare; the file below must be
    // 0600.
    EXPECT_EQ(fs::status(root / "config" / "vantarel").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(fs::status(root / "config" / "vantarel" / "library.json").permissions() &
                  fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(prefs.dataForKey("shortcutGroups"), "[{\"id\":\"é\"}]");
    // The atomic replace leaves no temporary file behind; the lock stays.
    EXPECT_EQ(namesIn(root / "config" / "vantarel"),
              (std::set<std::string>{".lock", "library.json"}));
}

TEST_F(Preferences, StringKeysOfAnyTextRoundTrip) {
    FilePreferences prefs(root.string());
    // An equals sign, brackets, a hash or a line break could end or split an entry in a line-based
    // settings file. Each key must come back as itself, so two that differ only in case stay
    // apart.
    const std::pair<std::string, std::string> cases[] = {
        {"lastBrowsePath_Finder", "/home/user/My Files"},
        {"lastBrowsePath_", "/"},
        {"lastBrowsePath_a=b[c]\n#", "line\nbreak and ; semicolon"},
        {"lastBrowsePath_finder", "differs only in case"},
        {"lastBrowsePath_App", "/usr/share/applications"},
    };
    for (const auto& [key, value] : cases) ASSERT_TRUE(prefs.setString(key, value)) << key;
    // A second instance has to get the values from disk, not from the memory of the first. It can
    // read although the first still lives and holds the folder for writing.
    FilePreferences reread(root.string());
    for (const auto& [key, value] : cases) EXPECT_EQ(reread.stringForKey(key), value) << key;
    EXPECT_FALSE(reread.stringForKey("lastBrowsePath_Terminal"));
}

TEST_F(Preferences, AFolderThatCannotBeMadeRefusesWritesInWords) {
    // A plain file stands where a parent folder is needed, so making the folder fails for root as
    // well, which taking away permissions would not ensure.
    std::ofstream(root / "file") << "x";
    FilePreferences prefs((root / "file" / "vantarel").string());
    const auto wrote = prefs.setData("shortcutGroups", "[]");
    EXPECT_FALSE(wrote.ok);
    EXPECT_EQ(wrote.error, "Could not make the folder " + (root / "file" / "vantarel").string() +
                               ": Not a directory");
    // Strings are refused as well, but with a bare false: only setData gives the words.
    EXPECT_FALSE(prefs.setString("k", "v"));
}

TEST_F(Preferences, KeepAsideCopiesAndNeverOverwritesAnEarlierCopy) {
    FilePreferences prefs(root.string());
    // nothing stored
    EXPECT_FALSE(prefs.keepAside("shortcutGroups", vantarel::platform::Aside::Unreadable));
    ASSERT_TRUE(prefs.setData("shortcutGroups", "first {broken").ok);
    // Both copies can fall within the same second, so with a name built from the time alone the
    // second would land on the first.
    auto first = prefs.keepAside("shortcutGroups", vantarel::platform::Aside::Unreadable);
    ASSERT_TRUE(prefs.setData("shortcutGroups", "second {broken").ok);
    auto second = prefs.keepAside("shortcutGroups", vantarel::platform::Aside::Unreadable);
    // Both must hold a path before they are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readFile(*first), "first {broken");
    EXPECT_EQ(readFile(*second), "second {broken");
    EXPECT_EQ(fs::path(*first).parent_path(), root);
    EXPECT_TRUE(fs::path(*first).filename().string().starts_with("library.unreadable-"));
    EXPECT_EQ(fs::path(*first).extension(), ".json");
    EXPECT_EQ(prefs.dataForKey("shortcutGroups"), "second {broken");  // the original stays
}

using Resources = Scratch;

TEST_F(Resources, TheFirstFolderHoldingTheFileWins) {
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    // Folder "a" has only the dialog and "b" has both, which shows that the search goes file by
    // file: the dialog comes from "a", the main page still from "b", and a name in neither gives
    // nothing.
    std::ofstream(root / "b" / "main.html") << "b";
    std::ofstream(root / "b" / "dialog.html") << "b";
    std::ofstream(root / "a" / "dialog.html") << "a";
    vantarel::gtk::FolderResources resources({(root / "a").string(), (root / "b").string()});
    EXPECT_EQ(resources.pathForResource("dialog", "html"), (root / "a" / "dialog.html").string());
    EXPECT_EQ(resources.pathForResource("main", "html"), (root / "b" / "main.html").string());
    EXPECT_FALSE(resources.pathForResource("group-dialog", "html"));
}

TEST(ResourceFolders, TheEnvironmentIsTheWholeSearch) {
    g_setenv("VANTAREL_RESOURCES", "/somewhere/templates", TRUE);
    auto folders = vantarel::gtk::defaultResourceFolders();
    // Unset before the check, so the variable does not outlive this test whatever the result.
    g_unsetenv("VANTAREL_RESOURCES");
    EXPECT_EQ(folders, std::vector<std::string>{"/somewhere/templates"});
}

TEST(ResourceFolders, WithoutTheEnvironmentBesideTheProgramComesFirst) {
    // The test run itself may have been started with the variable set.
    g_unsetenv("VANTAREL_RESOURCES");
    auto folders = vantarel::gtk::defaultResourceFolders();
    // Nothing else: a folder of the build machine would shadow an installed copy.
    ASSERT_EQ(folders.size(), 2u);
    const auto exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(folders[0], (exeDir / "resources").string());
    // Paths are compared as text and ".." is not resolved: for a program in /opt/x/bin this is
    // /opt/x/bin/../share/vantarel.
    EXPECT_EQ(folders[1], (exeDir / ".." / "share" / "vantarel").string());
}

}  // namespace
