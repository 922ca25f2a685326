// Launch at login through the XDG autostart entry.
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gtk/shell/shell.h"

namespace {

namespace fs = std::filesystem;
using vantarel::platform::LoginItemStatus;
using vantarel::gtkshell::makeLoginItem;

constexpr const char* kAppId = "org.example.Vantarel";

// Gives each test an empty configuration folder of its own, so that entries neither leak between
// tests nor touch the user's real autostart folder. XDG_CONFIG_HOME is set before a test makes its
// login item.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        gchar* dir = g_dir_make_tmp("autostart-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        // The path is copied because g_dir_make_tmp returns memory that the caller must free.
        configHome_ = dir;
        g_free(dir);
        g_setenv("XDG_CONFIG_HOME", configHome_.c_str(), TRUE);
    }
    void TearDown() override {
        std::error_code ignored;
        // Write permission comes back first, because a test may leave the folder read-only and its
        // contents could then not be deleted. Errors are ignored, since some tests never create
        // the folder.
        fs::permissions(autostartDir(), fs::perms::owner_all, ignored);
        fs::remove_all(configHome_, ignored);
    }

    fs::path autostartDir() const { return configHome_ / "autostart"; }
    fs::path entryPath() const { return autostartDir() / (std::string(kAppId) + ".desktop"); }

    // Replaces any earlier entry. The temporary stream closes at the end of its statement, so the
    // text is in the file before the test goes on.
    void writeEntry(const std::string& text) {
        fs::create_directories(autostartDir());
        std::ofstream(entryPath()) << text;
    }
    // Returns an empty string if there is no entry.
    std::string readEntry() const {
        std::ifstream in(entryPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path configHome_;
};

TEST_F(AutostartTest, RegisterAndUnregisterRoundTrip) {
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    EXPECT_TRUE(item->isSupported());
    EXPECT_EQ(item->status(), LoginItemStatus::NotRegistered);

    ASSERT_TRUE(item->registerItem());
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
    // The searches that end in a line break pin the whole value: Exec=/usr/bin/vantarel-old would
    // not match.
    const std::string text = readEntry();
    EXPECT_NE(text.find("[Desktop Entry]"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=Vantarel\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=/usr/bin/vantarel\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Icon=") + kAppId + "\n"), std::string::npos);
    EXPECT_NE(text.find("Terminal=false\n"), std::string::npos);
    EXPECT_NE(text.find("X-GNOME-Autostart-enabled=true\n"), std::string::npos);

    // Registering again keeps it enabled (the write replaces the file).
    ASSERT_TRUE(item->registerItem());
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);

    ASSERT_TRUE(item->unregisterItem());
    EXPECT_FALSE(fs::exists(entryPath()));
    EXPECT_EQ(item->status(), LoginItemStatus::NotRegistered);
    EXPECT_TRUE(item->unregisterItem()) << "nothing to remove is not a failure";
}

TEST_F(AutostartTest, ARelativePathIsMadeAbsolute) {
    auto item = makeLoginItem(kAppId, "bin/vantarel");
    ASSERT_TRUE(item->registerItem());
    // The expected path is resolved against the working directory of the test: run in /tmp/build,
    // it is /tmp/build/bin/vantarel. A login session need not start programs from that directory,
    // so a relative path in the entry would not do. The status check must resolve its path in the
    // same way to find the entry its own.
    const std::string expected = (fs::current_path() / "bin/vantarel").string();
    EXPECT_NE(readEntry().find("Exec=" + expected + "\n"), std::string::npos) << readEntry();
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
}

// Paths the Exec key must quote; a desktop-entry reader must get them back.
TEST_F(AutostartTest, ReservedCharactersInThePathAreQuotedForDesktopReaders) {
    // The folders cover a space, both kinds of quotes, characters that stay special inside double
    // quotes, and a tab with other shell characters. By the desktop-entry rules a backslash passes
    // two layers of escaping, the quoting of Exec and that of string values, so one in the path
    // becomes four in the file.
    const std::string folders[] = {
        "My Apps",
        "it's \"quoted\"",
        "$HOME `x` back\\slash",
        "tab\there;&|<>*?#()~",
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        // GIO's reader only accepts entries whose program exists.
        const fs::path program = configHome_ / "apps" / folder / "vantarel";
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\n";
        // The file must also be executable, as GIO looks for a program it could run.
        fs::permissions(program, fs::perms::owner_all);
        const std::string path = program.string();

        auto item = makeLoginItem(kAppId, path);
        ASSERT_TRUE(item->registerItem());
        EXPECT_EQ(item->status(), LoginItemStatus::Enabled);

        // An independent reader: GIO's desktop-entry parser.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entryPath().c_str());
        ASSERT_NE(info, nullptr) << readEntry();
        gchar** argv = nullptr;
        const char* commandLine = g_app_info_get_commandline(G_APP_INFO(info));
        // Undoes the shell-style quoting. The first word must then equal the original path
        // exactly, so both missing and doubled escapes show up here.
        ASSERT_TRUE(g_shell_parse_argv(commandLine, nullptr, &argv, nullptr)) << commandLine;
        EXPECT_EQ(argv[0], path) << readEntry();
        g_strfreev(argv);
        g_object_unref(info);

        // A different program does not count as registered.
        EXPECT_EQ(makeLoginItem(kAppId, path + "x")->status(), LoginItemStatus::NotRegistered);
        // Leaves no entry behind, so the next folder starts from an unregistered state.
        ASSERT_TRUE(item->unregisterItem());
    }
}

TEST_F(AutostartTest, APercentSignIsDoubledSoItIsNoFieldCode) {
    // GIO's reader checks the program exists before expanding %%, so it is
    // not the judge here; the desktop-entry rules are.
    auto item = makeLoginItem(kAppId, "/opt/100% sure/vantarel");
    ASSERT_TRUE(item->registerItem());
    EXPECT_NE(readEntry().find("Exec=\"/opt/100%% sure/vantarel\"\n"), std::string::npos)
        << readEntry();
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
    // This path really contains two percent signs, as the text of the entry does. It must not
    // match, which shows that status turns %% back into % before it compares instead of comparing
    // raw text.
    EXPECT_EQ(makeLoginItem(kAppId, "/opt/100%% sure/vantarel")->status(),
              LoginItemStatus::NotRegistered);
}

// One entry text and the status it must give; name only labels a failure.
struct EntryCase {
    const char* name;
    const char* text;
    LoginItemStatus expected;
};

TEST_F(AutostartTest, StatusReadsWhatIsOnDisk) {
    // Together the cases say what counts as enabled: a [Desktop Entry] group, Type=Application and
    // an Exec whose first word is this very program, quoted or not. Arguments after it do not
    // matter, and a missing X-GNOME-Autostart-enabled key does no harm. Hidden=true, that key set
    // to false, or text that cannot be parsed gives NotRegistered.
    const EntryCase cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/vantarel\n",
         LoginItemStatus::Enabled},
        {"ours with arguments",
         "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/vantarel --hidden %U\n",
         LoginItemStatus::Enabled},
        {"ours, quoted", "[Desktop Entry]\nType=Application\nName=V\nExec=\"/usr/bin/vantarel\"\n",
         LoginItemStatus::Enabled},
        {"another program", "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/other\n",
         LoginItemStatus::NotRegistered},
        {"same name elsewhere",
         "[Desktop Entry]\nType=Application\nName=V\nExec=/opt/old/vantarel\n",
         LoginItemStatus::NotRegistered},
        {"hidden", "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/vantarel\nHidden=true\n",
         LoginItemStatus::NotRegistered},
        {"disabled in GNOME",
         "[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/vantarel\n"
         "X-GNOME-Autostart-enabled=false\n",
         LoginItemStatus::NotRegistered},
        {"not an application", "[Desktop Entry]\nType=Link\nName=V\nExec=/usr/bin/vantarel\n",
         LoginItemStatus::NotRegistered},
        {"no type", "[Desktop Entry]\nName=V\nExec=/usr/bin/vantarel\n",
         LoginItemStatus::NotRegistered},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=V\n", LoginItemStatus::NotRegistered},
        {"unbalanced quote", "[Desktop Entry]\nType=Application\nName=V\nExec=\"/usr/bin/vantarel\n",
         LoginItemStatus::NotRegistered},
        {"wrong group", "[Other]\nType=Application\nExec=/usr/bin/vantarel\n",
         LoginItemStatus::NotRegistered},
        {"not a key file", "Exec=/usr/bin/vantarel\n\x01\x02 garbage",
         LoginItemStatus::NotRegistered},
        {"empty", "", LoginItemStatus::NotRegistered},
    };
    // One item serves every case, so status has to read the file on each call; a remembered answer
    // would fail as soon as the expected value changes.
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeEntry(c.text);
        EXPECT_EQ(item->status(), c.expected);
    }
}

TEST_F(AutostartTest, SomeoneElsesEntryIsNotRemovedButCanBeReplaced) {
    const std::string foreign = "[Desktop Entry]\nType=Application\nName=O\nExec=/usr/bin/other\n";
    writeEntry(foreign);
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    // Unlike an absent entry, which counts as success, another program's entry makes the removal
    // fail, and the file must stay exactly as it was.
    EXPECT_FALSE(item->unregisterItem());
    EXPECT_EQ(readEntry(), foreign);

    // Choosing "Launch at Login" writes our entry over it.
    ASSERT_TRUE(item->registerItem());
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
}

TEST_F(AutostartTest, AHiddenEntryOfOursIsReplacedByRegistering) {
    writeEntry("[Desktop Entry]\nType=Application\nName=V\nExec=/usr/bin/vantarel\nHidden=true\n");
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    ASSERT_EQ(item->status(), LoginItemStatus::NotRegistered);
    ASSERT_TRUE(item->registerItem());
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
    // Registering must write a whole new entry. Merging keys into the old one would keep
    // Hidden=true and leave the item off.
    EXPECT_EQ(readEntry().find("Hidden"), std::string::npos);
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeFailsTheRegistration) {
    // A file where the folder should be stops even root.
    std::ofstream(autostartDir()) << "not a folder";
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    EXPECT_FALSE(item->registerItem());
    EXPECT_EQ(item->status(), LoginItemStatus::NotRegistered);
}

TEST_F(AutostartTest, AnUnwritableFolderFailsBothWays) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
    auto item = makeLoginItem(kAppId, "/usr/bin/vantarel");
    ASSERT_TRUE(item->registerItem());
    // Removing or creating a file needs write permission on its folder. Read and execute remain,
    // so status can still open the entry and report it as enabled after the failed removal.
    fs::permissions(autostartDir(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(item->unregisterItem());
    EXPECT_EQ(item->status(), LoginItemStatus::Enabled);
    // Writable again for a moment to remove the entry, so the second half tests creating one in a
    // read-only folder.
    fs::permissions(autostartDir(), fs::perms::owner_all);
    ASSERT_TRUE(item->unregisterItem());
    fs::permissions(autostartDir(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(item->registerItem());
    // The failed attempt must not leave anything that reads as a registration.
    EXPECT_EQ(item->status(), LoginItemStatus::NotRegistered);
}

}  // namespace
