// What the library file holds is replaced only when this program knows it:
// another program's version is kept aside, whenever it lands. Copies kept
// before a replace are pruned, files too big are not read, and the one-writer
// lock holds where ".lock" cannot be made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "library/store.h"
#include "platform/gtk/gtk_atomic_write.h"
#include "platform/gtk/gtk_files.h"
#include "platform/gtk/gtk_preferences.h"
#include "store_test_support.h"

using vantarel::gtk::FilePreferences;
using vantarel::platform::Aside;
using vantarel::platform::ReadOutcome;
using vantarel::platform::WriteOutcome;
using namespace backend_test;

namespace {

// The key whose value is the content of library.json.
constexpr const char* kLibrary = "shortcutGroups";

// What an editor does: a new file renamed over the old one.
void replaceFile(const fs::path& path, const std::string& bytes) {
    writeFile(path.string() + ".new", bytes);
    // The rename puts a different file at the path rather than new content in the same one, which
    // is how this case differs from writing into the file.
    fs::rename(path.string() + ".new", path);
}

bool outsideEditName(const fs::path& path) {
    // A date, a time and an optional counter, which tells apart copies made in the same second.
    static const std::regex name(R"(library\.outside-edit-\d{8}-\d{6}(-\d+)?\.json)");
    return std::regex_match(path.filename().string(), name);
}

using Guard = Scratch;

// Each case prepares the file through `before`, then setData writes over it. The old content may
// be dropped only if it is what this instance read or wrote. The content decides, not the file, so
// a new file with the same bytes still counts as known.
TEST_F(Guard, AVersionThisProgramDidNotReadOrWriteIsKeptAsideNotDropped) {
    struct Case {
        const char* what;
        std::function<void(FilePreferences&, const fs::path&)> before;  // then "[ours]" is written
        std::string kept;  // what is kept aside; empty when nothing is
    };
    const Case cases[] = {
        {"read, unchanged", [](auto& p, auto&) { (void)p.readData(kLibrary); }, ""},
        {"written by us, unchanged",
         [](auto& p, auto&) {
             (void)p.readData(kLibrary);
             // In a lambda a failed ASSERT returns from the lambda only; the test goes on but is
             // still marked as failed.
             ASSERT_TRUE(p.setData(kLibrary, "[1]").ok);
         },
         ""},
        {"renamed over after the read",
         [](auto& p, auto& f) {
             (void)p.readData(kLibrary);
             replaceFile(f, "[\"theirs\"]");
         },
         "[\"theirs\"]"},
        {"written into after our write",
         [](auto& p, auto& f) {
             (void)p.readData(kLibrary);
             ASSERT_TRUE(p.setData(kLibrary, "[1]").ok);
             writeFile(f, "[9]");
         },
         "[9]"},
        {"never read", [](auto&, auto&) {}, "[0]"},
        {"made after nothing was read",
         [](auto& p, auto& f) {
             // The read then finds no file, so whatever appears later is unknown and has to be
             // kept.
             fs::remove(f);
             (void)p.readData(kLibrary);
             writeFile(f, "[\"new\"]");
         },
         "[\"new\"]"},
        {"removed after the read",
         [](auto& p, auto& f) {
             (void)p.readData(kLibrary);
             // With no file there at the time of the write, there is nothing to keep.
             fs::remove(f);
         },
         ""},
        {"the same bytes put back", [](auto& p, auto& f) {
             (void)p.readData(kLibrary);
             replaceFile(f, "[0]");
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the exact listing at the end free of the other cases'
        // files; the machine's locks go outside it for the same reason.
        const fs::path folder = root / c.what;
        fs::create_directories(folder);
        const fs::path library = folder / "library.json";
        // Written before the preferences exist, so "[0]" is known to them only if `before` reads
        // it.
        writeFile(library, "[0]");
        FilePreferences prefs(folder.string(), (root / "locks").string());
        c.before(prefs, library);
        const WriteOutcome wrote = prefs.setData(kLibrary, "[\"ours\"]");
        ASSERT_TRUE(wrote.ok) << wrote.error;
        EXPECT_EQ(readFile(library), "[\"ours\"]");
        std::set<std::string> names = {".lock", "library.json"};
        if (c.kept.empty()) {
            EXPECT_EQ(wrote.keptAside, "");
        } else {
            EXPECT_EQ(fs::path(wrote.keptAside).parent_path(), folder);
            EXPECT_TRUE(outsideEditName(wrote.keptAside)) << wrote.keptAside;
            EXPECT_EQ(readFile(wrote.keptAside), c.kept);
            names.insert(fs::path(wrote.keptAside).filename());
        }
        // The full set of names is compared, so a leftover temporary file or an extra copy fails
        // as well.
        EXPECT_EQ(namesIn(folder), names);
    }
}

// A write through a link replaces the file the link points at, so that the link survives and the
// kept copy lies next to the real file.
TEST_F(Guard, AnEditLandingWhileTheWorkerWritesIsKeptBesideTheLinksTarget) {
    fs::create_directories(root / "store");
    fs::create_directories(root / "real");
    const fs::path target = root / "real" / "library.json";
    writeFile(target, "[0]");
    fs::create_symlink(target, root / "store" / "library.json");
    FilePreferences prefs((root / "store").string(), (root / "locks").string());
    ASSERT_EQ(prefs.readData(kLibrary).bytes, "[0]");
    std::optional<WriteOutcome> told;
    // On the worker, the moment before the file is replaced: later than anything the program read.
    prefs.setDataInBackground(
        kLibrary,
        [&] {
            // The program last saw "[0]" here. Only a check made at the replace itself can find
            // "[\"late\"]" and keep it.
            replaceFile(target, "[\"late\"]");
            return vantarel::platform::Encoded{"[\"ours\"]", ""};
        },
        [&](const WriteOutcome& outcome) { told = outcome; });
    // The lambdas hold references to `told` and `target`, so the test must not go on before the
    // outcome has arrived.
    ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
    ASSERT_TRUE(told->ok) << told->error;
    EXPECT_EQ(fs::path(told->keptAside).parent_path(), root / "real");
    EXPECT_TRUE(outsideEditName(told->keptAside)) << told->keptAside;
    EXPECT_EQ(readFile(told->keptAside), "[\"late\"]");
    EXPECT_EQ(readFile(target), "[\"ours\"]");
    EXPECT_TRUE(fs::is_symlink(root / "store" / "library.json"));
    EXPECT_EQ(temporariesBelow(root), std::set<std::string>{});

    // Ours is known now: the next write drops it.
    told.reset();
    // The file now holds the bytes of the previous background write, which have to count as known
    // just like those written by setData.
    prefs.setDataInBackground(
        kLibrary, [] { return vantarel::platform::Encoded{"[\"next\"]", ""}; },
        [&](const WriteOutcome& outcome) { told = outcome; });
    ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(told->ok);
    EXPECT_EQ(told->keptAside, "");
    // library.json and the one copy from before; the second write added none.
    EXPECT_EQ(namesIn(root / "real").size(), 2u);
}

// Where names cannot be swapped: the old file is looked at first.
TEST_F(Guard, WithoutASwapAnUnknownFileIsGivenASecondNameFirst) {
    const fs::path library = root / "library.json";
    const fs::path ours = root / ".library.json.AbC123.tmp";
    // The first function decides whether the content found is known, the second offers a name for
    // each attempt at keeping it. Attempts start at 1, as the name expected below shows.
    const vantarel::gtk::ReplaceCheck check{
        [](const ReadOutcome& found) { return found.bytes == "[\"known\"]"; },
        [](const std::string& folder, int attempt) {
            return folder + "/library.outside-edit-" + std::to_string(attempt) + ".json";
        }};
    for (const std::string old : {"[\"known\"]", "[\"theirs\"]"}) {
        SCOPED_TRACE(old);
        writeFile(library, old);
        // Made anew for each round, because the replace uses the file up.
        writeFile(ours, "[\"ours\"]");
        WriteOutcome out;
        ASSERT_TRUE(vantarel::gtk::replaceLookingFirst(ours.string(), library.string(), check, out));
        EXPECT_EQ(readFile(library), "[\"ours\"]");
        EXPECT_FALSE(fs::exists(ours));
        if (old == "[\"known\"]") {
            EXPECT_EQ(out.keptAside, "");
        } else {
            // The old content needs its second name before the new file takes the first, or a stop
            // in between would lose it.
            EXPECT_EQ(out.keptAside, (root / "library.outside-edit-1.json").string());
            EXPECT_EQ(readFile(out.keptAside), old);
        }
    }
}

// Six dated copies lie here and keepAside makes a seventh, so two have to go to leave five. Those
// with the same time are ordered by their counter as a number: none, 2, 10. Compared as text, 10
// would come before 2 and the wrong copy would go.
TEST_F(Guard, OnlyTheNewestFiveCopiesKeptBeforeAReplaceStayAndNothingElseGoes) {
    const std::set<std::string> older = {"library.before-replace-20200101-000000.json",
                                         "library.before-replace-20200101-000000-2.json"};
    const std::set<std::string> newer = {"library.before-replace-20200101-000000-10.json",
                                         "library.before-replace-20200102-000000.json",
                                         "library.before-replace-20200103-000000.json",
                                         "library.before-replace-20200104-000000.json"};
    // Each name misses the pattern in one way: no date, something after ".json", another kind of
    // copy, or another stem.
    const std::set<std::string> others = {
        "library.before-replace-notes.json", "library.before-replace-20190101-000000.json.bak",
        "library.unreadable-20190101-000000.json", "other.before-replace-20190101-000000.json",
        "library.outside-edit-20190101-000000.json"};
    for (const auto& set : {older, newer, others})
        for (const auto& name : set) writeFile(root / name, "x");
    // Its name fits the pattern and is the oldest of all, but it is a folder, so it has to stay.
    fs::create_directory(root / "library.before-replace-20180101-000000.json");
    writeFile(root / "library.json", "[\"current\"]");

    FilePreferences prefs(root.string(), (root / "locks").string());
    const auto kept = prefs.keepAside(kLibrary, Aside::BeforeReplace);
    ASSERT_TRUE(kept);
    // No counter is allowed for, since none of the copies made above carries the present time.
    static const std::regex name(R"(library\.before-replace-\d{8}-\d{6}\.json)");
    EXPECT_TRUE(std::regex_match(fs::path(*kept).filename().string(), name)) << *kept;
    EXPECT_EQ(readFile(*kept), "[\"current\"]");
    for (const auto& gone : older) EXPECT_FALSE(fs::exists(root / gone)) << gone;
    for (const auto& set : {newer, others})
        for (const auto& stays : set) EXPECT_TRUE(fs::exists(root / stays)) << stays;
    EXPECT_TRUE(fs::is_directory(root / "library.before-replace-20180101-000000.json"));

    // Copies of what cannot be read are never pruned.
    const auto unreadable = prefs.keepAside(kLibrary, Aside::Unreadable);
    ASSERT_TRUE(unreadable);
    EXPECT_TRUE(fs::path(*unreadable).filename().string().starts_with("library.unreadable-"));
    EXPECT_TRUE(fs::exists(root / "library.unreadable-20190101-000000.json"));
}

TEST_F(Guard, AFileOverTheLimitIsRefusedUnreadAndLeftAsItIs) {
    const fs::path library = root / "library.json";
    {
        const int fd = open(library.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate sets the size without writing data: 100 shifted left by 30 is 107374182400
        // bytes, shown as 100.0 GB, yet a sparse file takes hardly any disk space.
        ASSERT_EQ(ftruncate(fd, 100LL << 30), 0) << "no sparse files here";  // 100 GB of nothing
        close(fd);
    }
    // Both readers give the same reason; the preferences put the bare file name in front, GtkFiles
    // the whole path.
    const std::string why =
        " is 100.0 GB, larger than the 256 MB a library or backup may be; it was not read.";
    FilePreferences prefs(root.string(), (root / "locks").string());
    const auto read = prefs.readData(kLibrary);
    EXPECT_EQ(read.state, ReadOutcome::State::Unreadable);
    EXPECT_EQ(read.reason, "library.json" + why);
    // The limit holds for copies too, so nothing is kept aside.
    EXPECT_FALSE(prefs.keepAside(kLibrary, Aside::Unreadable));
    const auto backup = vantarel::gtk::GtkFiles().readFile(library.string());
    EXPECT_EQ(backup.reason, library.string() + why);
    EXPECT_EQ(fs::file_size(library), 100ULL << 30);
    // Neither a copy nor a temporary file may have been left by the refusals.
    EXPECT_EQ(namesIn(root), (std::set<std::string>{".lock", "library.json", "locks"}));
}

using Lock = Scratch;

std::string blockedBy(long pid) {
    return "Another Vantarel (process " + std::to_string(pid) +
           ") is using this library; changes here will not be saved.";
}

TEST_F(Lock, WhereDotLockCannotBeMadeTheMachinesLockKeepsOneWriter) {
    fs::create_directories(root / "store");
    writeFile(root / "elsewhere", "not a lock");
    // The link leads to a file that can be opened, so following it would seem to work while
    // locking something that is not the library's own. The link has to be refused instead.
    fs::create_symlink(root / "elsewhere", root / "store" / ".lock");
    const std::string store = (root / "store").string();
    {
        // Holds only the lock in "locks", the other having been refused. That is enough to write
        // and to keep out the second instance, although both live in one process.
        FilePreferences first(store, (root / "locks").string());
        EXPECT_FALSE(first.writeBlocked());
        ASSERT_TRUE(first.setData(kLibrary, "[1]").ok);
        FilePreferences second(store, (root / "locks").string());
        EXPECT_EQ(second.writeBlocked(), blockedBy(getpid()));
        EXPECT_EQ(second.setData(kLibrary, "[2]").error, blockedBy(getpid()));
        EXPECT_EQ(readFile(root / "store" / "library.json"), "[1]");
    }
    EXPECT_TRUE(fs::is_symlink(root / "store" / ".lock"));
    // The attempt at ".lock" must not have written through the link.
    EXPECT_EQ(readFile(root / "elsewhere"), "not a lock");

    // Neither lock can be made: nothing is written at all.
    FilePreferences alone(store, (root / "elsewhere" / "locks").string());
    const auto why = alone.writeBlocked();
    ASSERT_TRUE(why);
    // A single link is enough for this message: it is what open answers when told not to follow
    // links. What comes after the semicolon is left unchecked up to the closing words.
    EXPECT_TRUE(why->starts_with("The library's lock could not be made (" + store +
                                 "/.lock: Too many levels of symbolic links; "))
        << *why;
    EXPECT_TRUE(why->ends_with("changes here will not be saved.")) << *why;
    (void)alone.readData(kLibrary);
    EXPECT_EQ(alone.setData(kLibrary, "[3]").error, *why);
    EXPECT_EQ(readFile(root / "store" / "library.json"), "[1]");

    // Where only ".lock" can be made, it alone keeps a second writer out.
    fs::remove(root / "store" / ".lock");
    // The reverse case: ".lock" can now be made, the machine's lock cannot. `other` has a usable
    // lock folder, so it is the held ".lock" that keeps it out.
    FilePreferences folderOnly(store, (root / "elsewhere" / "locks").string());
    EXPECT_FALSE(folderOnly.writeBlocked());
    FilePreferences other(store, (root / "locks").string());
    EXPECT_EQ(other.writeBlocked(), blockedBy(getpid()));
}

}  // namespace
