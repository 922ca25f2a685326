// The library on disk survives whatever is in its place and whatever the
// disk does: links, things that are not files, folders we may not add to,
// full disks and crashes' leftovers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_preferences.h"
#include "store_test_support.h"

using vantarel::gtk::FilePreferences;
using vantarel::gtk::GtkFiles;
using vantarel::platform::ReadOutcome;
using namespace backend_test;

namespace {

// The store keeps the value of this key in library.json, which is why the tests set up and inspect
// that file while calling the API with the key.
constexpr const char* kLibrary = "shortcutGroups";

using Store = Scratch;

// Links are followed one at a time, each relative one from the folder it lies in. In the chain,
// store/library.json leads to a/one.json, that to b/two.json, and its plain "real.json" to
// b/real.json, where the new bytes must land.
TEST_F(Store, WritesGoThroughLinksToWhereTheyLeadAndTheLinksStay) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it says ("@" = root)
        std::string target;                                       // where the bytes land
        bool existing;
    };
    const Case cases[] = {
        {"one absolute link", {{"store/library.json", "@/elsewhere/real.json"}},
         "elsewhere/real.json", true},
        {"a chain of relative links",
         {{"store/library.json", "../a/one.json"}, {"a/one.json", "../b/two.json"},
          {"b/two.json", "real.json"}},
         "b/real.json", true},
        {"a dangling link", {{"store/library.json", "@/elsewhere/missing.json"}},
         "elsewhere/missing.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = root / c.what;
        for (const char* folder : {"store", "elsewhere", "a", "b"}) fs::create_directories(base / folder);
        for (const auto& [link, says] : c.links) {
            // A leading "@" is swapped for this case's own base, giving an absolute link. Other
            // texts go in unchanged, so the system resolves them from the link's folder.
            fs::create_symlink(says[0] == '@' ? base.string() + says.substr(1) : says, base / link);
        }
        if (c.existing) {
            writeFile(base / c.target, "old");
            // Mode 0640 differs from the 0600 expected of a newly created file, so a replacement
            // that forgets to carry over the old mode shows up below.
            fs::permissions(base / c.target, fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read);
        }
        FilePreferences prefs((base / "store").string());
        (void)prefs.readData(kLibrary);  // as the program does before it writes
        const auto wrote = prefs.setData(kLibrary, "new");
        EXPECT_TRUE(wrote.ok) << wrote.error;
        EXPECT_EQ(wrote.keptAside, "");
        // Renaming a new file over the link itself would turn it into a regular file and leave the
        // real target with its old bytes.
        for (const auto& [link, says] : c.links) EXPECT_TRUE(fs::is_symlink(base / link)) << link;
        EXPECT_EQ(readFile(base / c.target), "new");
        EXPECT_EQ(prefs.dataForKey(kLibrary), "new");
        const auto mode = fs::status(base / c.target).permissions() & fs::perms::all;
        EXPECT_EQ(mode, c.existing ? (fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read)
                                   : (fs::perms::owner_read | fs::perms::owner_write));
        // The search covers the whole base because a temporary file may lie beside the link's
        // target rather than in store/.
        EXPECT_EQ(temporariesBelow(base), std::set<std::string>{});
    }
}

TEST_F(Store, LinksThatGoRoundAreRefusedInWords) {
    // The link names itself, so resolving it can't end and the system reports ELOOP, whose message
    // text is looked for in both the read and the write.
    fs::create_symlink("library.json", root / "library.json");
    FilePreferences prefs(root.string());
    const auto read = prefs.readData(kLibrary);
    EXPECT_EQ(read.state, ReadOutcome::State::Unreadable);
    EXPECT_NE(read.reason.find("Too many levels of symbolic links"), std::string::npos) << read.reason;
    const auto wrote = prefs.setData(kLibrary, "[]");
    EXPECT_FALSE(wrote.ok);
    EXPECT_NE(wrote.error.find("Too many levels of symbolic links"), std::string::npos) << wrote.error;
    // A refused write must not clear the way by replacing the link with a fresh file.
    EXPECT_TRUE(fs::is_symlink(root / "library.json"));
}

TEST_F(Store, SettingsGoThroughTheirLinkToo) {
    fs::create_directories(root / "store");
    fs::create_directories(root / "elsewhere");
    // The key already in the file shows that setting another one merges with what is there instead
    // of starting an empty file.
    writeFile(root / "elsewhere" / "settings.ini", "[settings]\nkept=yes\n");
    fs::create_symlink("../elsewhere/settings.ini", root / "store" / "settings.ini");
    FilePreferences prefs((root / "store").string());
    ASSERT_TRUE(prefs.setString("lastBrowsePath_Finder", "/home/user"));
    EXPECT_TRUE(fs::is_symlink(root / "store" / "settings.ini"));
    EXPECT_EQ(prefs.stringForKey("kept"), "yes");
    // A second instance has to get the value from disk, so a value held just in the memory of the
    // first would not pass.
    EXPECT_EQ(FilePreferences((root / "store").string()).stringForKey("lastBrowsePath_Finder"),
              "/home/user");
}

TEST_F(Store, WhatIsNoFileInPlaceOfTheLibraryIsToldNeverOpenedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool folder;
        std::string reason;  // of the read
        std::string error;   // of the write
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, true,
         "library.json is a folder, not a file", "library.json is a folder"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false,
         "library.json is not a regular file", "library.json is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / c.what;
        fs::create_directories(folder);
        c.make(folder / "library.json");
        FilePreferences prefs(folder.string());
        // Taken after the store is constructed, so that anything construction adds to the folder
        // is not mistaken for a leftover of the calls below.
        const auto before = namesIn(folder);
        // If either read blocks, SIGALRM ends the whole test program after 20 seconds instead of
        // letting it hang.
        alarm(20);  // opening a FIFO for reading would wait for a writer for ever
        const auto read = prefs.readData(kLibrary);
        const auto backup = GtkFiles().readFile((folder / "library.json").string());
        // Cancelled at once, as a pending alarm would kill whichever later test was running when
        // it fired.
        alarm(0);
        EXPECT_EQ(read.state, ReadOutcome::State::Unreadable);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(backup.state, ReadOutcome::State::Unreadable);
        EXPECT_FALSE(prefs.keepAside(kLibrary, vantarel::platform::Aside::Unreadable));
        const auto wrote = prefs.setData(kLibrary, "[]");
        EXPECT_FALSE(wrote.ok);
        EXPECT_NE(wrote.error.find(c.error), std::string::npos) << wrote.error;
        EXPECT_EQ(namesIn(folder), before);
        // The list of names can't tell a folder or FIFO from a regular file put in its place under
        // the same name, so the type is checked as well.
        EXPECT_EQ(fs::is_directory(folder / "library.json"), c.folder);
        EXPECT_EQ(fs::is_fifo(folder / "library.json"), !c.folder);
    }
}

// A folder we may not add to is not written at all, not even a file in it
// we may write: rewritten in place, a crash could leave neither version.
TEST_F(Store, AFolderWeMayNotAddToIsNotWrittenAtAll) {
    // The lock goes outside the folder under test, which can't take new files. It is open to all
    // because the child runs as another user.
    const fs::path locks = root / "locks";
    fs::create_directories(locks);
    // The scratch folder is created for its owner alone; without this the child could not reach
    // anything below it.
    fs::permissions(root, fs::perms(0755));
    fs::permissions(locks, fs::perms(0777));
    // With 0666 the file itself could be rewritten in place, with 0444 it could not; the answer
    // must be the same. The folder names are the modes in decimal, 438 and 292.
    for (const auto mode : {fs::perms(0666), fs::perms(0444)}) {
        const fs::path folder = root / std::to_string(static_cast<int>(mode));
        fs::create_directories(folder);
        writeFile(folder / "library.json", "[1]");
        fs::permissions(folder / "library.json", mode);
        // Has to come after the file is written, since 0555 lets no ordinary user create, rename
        // or delete entries here.
        fs::permissions(folder, fs::perms(0555));
        // Permission bits do not stop root, so the write is tried in an unprivileged child, and
        // its result comes back as one string.
        const auto answer = inChild([&] {
            FilePreferences prefs(folder.string(), locks.string());
            (void)prefs.readData(kLibrary);
            const auto wrote = prefs.setData(kLibrary, "[\"new\"]");
            return std::string(wrote.ok ? "ok" : "failed") + "|" + wrote.error;
        }, true);
        if (!answer) GTEST_SKIP() << "cannot run a child as an unprivileged user";
        // TearDown restores rights on the root alone, and an ordinary user could not delete
        // library.json from a folder left at 0555.
        fs::permissions(folder, fs::perms(0755));
        EXPECT_EQ(*answer, "failed|Could not write " + (folder / "library.json").string() +
                               ": its folder " + folder.string() +
                               " cannot be written (Permission denied)");
        EXPECT_EQ(readFile(folder / "library.json"), "[1]");
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"library.json"});
    }
}

// To be removed, a file needs the leading dot, the name of a store file or of the library link's
// target, a random part, the .tmp ending and enough age. Each kept entry misses one of these.
TEST_F(Store, OnlyOurOwnOldTemporaryFilesAreRemovedAtStart) {
    fs::create_directories(root / "store");
    fs::create_directories(root / "elsewhere");
    fs::create_symlink("../elsewhere/real.json", root / "store" / "library.json");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    auto make = [&](const fs::path& path, bool stale) {
        writeFile(path, "x");
        if (stale) fs::last_write_time(path, old);
    };
    const std::set<std::string> removed = {
        "store/.library.json.AbC123.tmp", "store/.settings.ini.XyZ789.tmp",
        "store/.lastBrowse%20x.data.Q1w2E3.tmp", "elsewhere/.real.json.ZZzz99.tmp"};
    const std::set<std::string> kept = {
        "store/.library.json.QwE456.tmp",  // fresh: a write may be going on
        "store/library.json.AbC123.tmp", "store/.notes.txt.AbC123.tmp", "store/.library.json.tmp",
        "store/notes.txt", "elsewhere/.other.json.AbC123.tmp", "elsewhere/real.json"};
    for (const auto& name : removed) make(root / name, true);
    // All but the fresh one are backdated too, so it is their names that save them, not their age.
    for (const auto& name : kept) make(root / name, name != "store/.library.json.QwE456.tmp");
    fs::create_directory(root / "store" / ".library.json.DiR123.tmp");
    // Name and age both match here, leaving its being a folder as the sole reason to keep it.
    fs::last_write_time(root / "store" / ".library.json.DiR123.tmp", old);

    {  // Another instance holds the folder: its files are not ours to touch.
        vantarel::gtk::StoreLock other((root / "store").string(), (root / "locks").string());
        ASSERT_FALSE(other.claim());
        // Construction alone does the cleaning, so nothing is called on this instance. It shares
        // the locks folder with the holder above and therefore finds the store taken.
        FilePreferences blocked((root / "store").string(), (root / "locks").string());
        for (const auto& name : removed) EXPECT_TRUE(fs::exists(root / name)) << name;
    }
    FilePreferences prefs((root / "store").string());
    for (const auto& name : removed) EXPECT_FALSE(fs::exists(root / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::is_directory(root / "store" / ".library.json.DiR123.tmp"));
}

TEST_F(Store, BackupsAreReadAndWrittenTheSameWay) {
    GtkFiles files;
    fs::create_directories(root / "backups");
    // The link dangles at first; writing through it must create backups/latest.json and keep the
    // link.
    fs::create_symlink("backups/latest.json", root / "latest.json");
    ASSERT_TRUE(files.writeFile((root / "latest.json").string(), "[1]").ok);
    EXPECT_TRUE(fs::is_symlink(root / "latest.json"));
    const auto read = files.readFile((root / "latest.json").string());
    EXPECT_EQ(read.state, ReadOutcome::State::Ok);
    EXPECT_EQ(read.bytes, "[1]");
    // A missing file is Absent, not Unreadable, so callers can tell "nothing there yet" from
    // "there but can't be read".
    EXPECT_EQ(files.readFile((root / "none.json").string()).state, ReadOutcome::State::Absent);

    const auto folder = files.readFile((root / "backups").string());
    EXPECT_EQ(folder.reason, (root / "backups").string() + " is a folder, not a file");
    // Missing parent folders are not created for a backup; the write fails with the system's
    // reason.
    const auto nowhere = files.writeFile((root / "missing" / "b.json").string(), "[]");
    EXPECT_FALSE(nowhere.ok);
    EXPECT_NE(nowhere.error.find("No such file or directory"), std::string::npos) << nowhere.error;
}

// --- a disk that fills up ---

std::string bigLibrary(size_t size, char fill) { return "[\"" + std::string(size, fill) + "\"]"; }

TEST_F(SmallDisk, AFullDiskLeavesTheOldLibraryWholeAndNoTemporaryFile) {
    const fs::path folder = disk / "vantarel";
    const std::string old = bigLibrary(16000, 'o');
    // This temporary instance is gone by the end of the statement, before the disk fills and the
    // next instance opens the folder.
    ASSERT_TRUE(FilePreferences(folder.string()).setData(kLibrary, old).ok);
    fill();
    FilePreferences prefs(folder.string());
    (void)prefs.readData(kLibrary);
    // The new text is 30004 bytes, 30000 plus the brackets and quotes, and must find room while
    // the old 16004 bytes stay in place.
    const auto wrote = prefs.setData(kLibrary, bigLibrary(30000, 'n'));
    EXPECT_FALSE(wrote.ok);
    EXPECT_EQ(wrote.error, "Could not write " + (folder / "library.json").string() +
                               ": No space left on device");
    // Compared inside EXPECT_TRUE so that a failure prints the short message instead of two texts
    // of many thousand characters.
    EXPECT_TRUE(readFile(folder / "library.json") == old) << "the old library was changed";
    EXPECT_EQ(temporariesBelow(disk), std::set<std::string>{});
    unfill();
}

TEST_F(SmallDisk, KeepingAsideOnAFullDiskLeavesNoPartialCopy) {
    const fs::path folder = disk / "vantarel";
    FilePreferences prefs(folder.string());
    // The stray brace after the closed array makes this invalid JSON, yet setData stores it: the
    // content is not checked on writing.
    const std::string broken = bigLibrary(24000, 'b') + "{";
    ASSERT_TRUE(prefs.setData(kLibrary, broken).ok);
    fill();
    EXPECT_FALSE(prefs.keepAside(kLibrary, vantarel::platform::Aside::Unreadable));
    // The exact listing rules out a cut-off copy under whatever name, as well as a leftover
    // temporary file.
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".lock", "library.json"}));
    EXPECT_TRUE(readFile(folder / "library.json") == broken) << "the library was changed";
    unfill();
    // The same instance tries again once there is room, so an earlier failure must not stick. The
    // result holds the path of the copy.
    const auto kept = prefs.keepAside(kLibrary, vantarel::platform::Aside::Unreadable);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(readFile(*kept) == broken) << "the copy differs";
}

}  // namespace
