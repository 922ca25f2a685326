/*
 * Checks how a search query ranks links and applications, and how a typed command runs from its
 * words to its output. `words` splits a line and `cli::parseCommand` turns it into a `Command` or
 * a usage error. The command then runs either through `cli::runOnStore`, on fakes that hold the
 * stored library, or through `app->runCommand` in a launched app. The tests read the exit status
 * and texts of the `Output`, the stored bytes and the recorded launches; the launch history kept
 * by one run affects the ranking in the next.
 */
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/command.h"
#include "launch/launch_history.h"
#include "library/store.h"
#include "search/search_rank.h"
#include "support/fixture.h"

#ifndef VANTAREL_RANK_CASES
// This default is relative, so it is found only when the tests run from the folder that holds
// `tests`; a build that runs them elsewhere defines the macro.
#define VANTAREL_RANK_CASES "tests/search/rank_cases.json"
#endif

namespace vantarel::testing {
namespace {

// The same cases the page's own ranking is checked with (rank_agree.mjs).
TEST(SearchRank, AgreesWithTheBoardOnTheSharedCases) {
    std::ifstream in(VANTAREL_RANK_CASES);
    // Stops here with the path in the message; parsing a stream that did not open would throw a
    // less telling error.
    ASSERT_TRUE(in) << VANTAREL_RANK_CASES;
    const auto fixture = nlohmann::json::parse(in);
    Library library;
    // Only ids, titles and payloads are filled in, so a shared case cannot depend on another field
    // of a link. The objects are read as const, where `operator[]` needs the key to exist: each
    // entry in the JSON file must have them all.
    for (const auto& g : fixture["library"]) {
        LinkGroup group;
        group.id = g["id"];
        group.title = g["title"];
        for (const auto& l : g["links"]) {
            QuickLink link;
            link.id = l["id"];
            link.title = l["title"];
            link.payload = l["payload"];
            group.links.push_back(link);
        }
        library.push_back(group);
    }
    const auto scores = fixture["launchScores"].get<std::map<std::string, double>>();
    for (const auto& c : fixture["cases"]) {
        std::vector<std::string> ids;
        for (const auto& hit : search::rankLinks(c["query"].get<std::string>(), library, scores))
            ids.push_back(hit.link->id);
        // Comparing whole lists checks the order and also that nothing else was found.
        EXPECT_EQ(ids, c["ids"].get<std::vector<std::string>>()) << c["query"];
    }
    std::vector<platform::InstalledApp> apps;
    for (const auto& a : fixture["applications"])
        apps.push_back({a["id"], a["name"], a["generic"], a["keywords"], a["exec"]});
    for (const auto& c : fixture["entryCases"]) {
        std::vector<std::string> ids;
        // A hit here is either a link or an application; a null `link` means that `app` is set.
        for (const auto& hit : search::rankEntries(c["query"].get<std::string>(), library, apps, scores))
            ids.push_back(hit.link ? hit.link->id : hit.app->id);
        EXPECT_EQ(ids, c["ids"].get<std::vector<std::string>>()) << "with applications: " << c["query"];
    }
}

TEST(SearchRank, FoldTakesMarksAndCaseAway) {
    // Folding can lengthen the text: ß becomes two letters, and so does Œ.
    EXPECT_EQ(search::fold("Ångström ÉCOLE ß Œuvre"), U"angstrom ecole ss oeuvre");
    // A run of signs between words gives no empty word, and digits count as a word.
    EXPECT_EQ(search::splitWords(search::fold("C++/Rust, 2024!")),
              (std::vector<std::u32string>{U"c", U"rust", U"2024"}));
    // The literal is in two parts because a hex escape takes every hex digit that follows, and b
    // is one: written together it would read as \xffb.
    EXPECT_EQ(search::fold("a\xff" "b"), U"ab") << "bytes that are not UTF-8 are dropped";
}

// Splits at white space and knows no quotes, so a path with a space in it would fall into two
// words. Lines built with `dir.file` rely on a temporary folder without spaces.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(CommandParse, UsageErrorsAndWhatIsRead) {
    struct Case {
        std::string line;
        int status;  // -1: parsed
    };
    // A file import needs exactly one of `--merge` and `--replace`, before or after the file name.
    // `list` takes either `--json` or words to search for, not both, and a word that starts with a
    // dash has to come after `--`.
    for (const auto& c : std::vector<Case>{{"list", -1},
                                           {"list --json", -1},
                                           {"list --yaml", cli::kUsage},
                                           {"list web mail", -1},
                                           {"list -- --x", -1},
                                           {"list --json web", cli::kUsage},
                                           {"run", cli::kUsage},
                                           {"run -- -x", -1},
                                           {"export", cli::kUsage},
                                           {"export a b", cli::kUsage},
                                           {"import f", cli::kUsage},
                                           {"import f --merge --replace", cli::kUsage},
                                           {"import --replace f", -1},
                                           {"frobnicate", cli::kUsage}}) {
        const auto parsed = cli::parseCommand(words(c.line));
        if (c.status < 0) {
            EXPECT_TRUE(std::holds_alternative<cli::Command>(parsed)) << c.line;
        } else {
            // The checks below read the `Output`, and `std::get` throws when the variant holds the
            // other type.
            ASSERT_TRUE(std::holds_alternative<cli::Output>(parsed)) << c.line;
            EXPECT_EQ(std::get<cli::Output>(parsed).status, c.status) << c.line;
            EXPECT_NE(std::get<cli::Output>(parsed).err.find("usage:"), std::string::npos);
        }
    }
    // The `--` itself is not part of the query.
    EXPECT_EQ(std::get<cli::Command>(cli::parseCommand(words("run -- -x"))).query,
              std::vector<std::string>{"-x"});
}

// A file is where the terminal that typed the command is, whichever process
// runs it.
TEST(CommandParse, FilesAreTakenFromTheFolderTheCommandWasTypedIn) {
    struct Case {
        std::string folder, typed, path;
    };
    // A relative name is joined to the folder with exactly one slash, whether or not the folder
    // ends in one. Dots stay as typed, an absolute path ignores the folder, and an empty folder
    // leaves the name as it is.
    for (const auto& c : std::vector<Case>{{"/home/u/work", "backup.json", "/home/u/work/backup.json"},
                                           {"/home/u/work/", "b.json", "/home/u/work/b.json"},
                                           {"/home/u/work", "../b.json", "/home/u/work/../b.json"},
                                           {"/home/u/work", "./sub/b.json", "/home/u/work/./sub/b.json"},
                                           {"/home/u/work", "/tmp/b.json", "/tmp/b.json"},
                                           {"/", "b.json", "/b.json"},
                                           {"", "b.json", "b.json"}}) {
        EXPECT_EQ(cli::pathFrom(c.folder, c.typed), c.path) << c.folder << " " << c.typed;
        for (const std::string& line : {"export " + c.typed, "import " + c.typed + " --merge"}) {
            const auto parsed = cli::parseCommand(words(line), c.folder);
            ASSERT_TRUE(std::holds_alternative<cli::Command>(parsed)) << line;
            EXPECT_EQ(std::get<cli::Command>(parsed).file, c.path) << line;
        }
    }
    // `--force` belongs to `export`; `import` refuses it even when the rest of the line is right.
    EXPECT_TRUE(std::get<cli::Command>(cli::parseCommand(words("export f --force"))).force);
    EXPECT_TRUE(std::holds_alternative<cli::Output>(cli::parseCommand(words("import f --merge --force"))));
}

// Commands on the stored library, with no program running.
class StoredCommandTest : public ::testing::Test {
protected:
    // Lives through the whole test while each `run` builds a new `cli::Store`, so the library and
    // the launch history pass from one command to the next.
    fake::FakePreferences preferences;
    fake::FakeFiles files;
    fake::FakeLauncher launcher;
    TempDir dir;

    void store(const Library& library) { preferences.values[kLibraryKey] = fake::Bytes{*encodeLibrary(library)}; }
    Library stored() {
        return *decodeLibrary(std::get<fake::Bytes>(preferences.values.at(kLibraryKey)).value);
    }
    // Only for lines that parse: `std::get` throws on a usage error.
    cli::Output run(const std::string& line) {
        auto parsed = cli::parseCommand(words(line));
        // The last value is the same number that the history checks below hand to `score`.
        cli::Store s{preferences, files, launcher, {}, 1'700'000'000};
        return cli::runOnStore(std::get<cli::Command>(parsed), s);
    }
};

TEST_F(StoredCommandTest, TableOfInvocations) {
    // Here "one" matches two titles, One and One more. The row that uses this library expects the
    // exact title to win instead of a list of matches.
    Library twoAs = sampleLibrary();
    twoAs[1].edit().links.push_back(makeLink("One more", "", "", "Finder", "/tmp"));
    dir.write("backup.json", *encodeLibrary(Library{makeGroup("Imported", 0, 0)}));
    // Cut off in the middle, so it is not even valid JSON.
    dir.write("broken.json", "[{\"id\": ");
    struct Case {
        std::string line;
        Library before;
        int status;
        std::string inOut;    // text standard output holds
        std::string inErr;    // text standard error holds
        std::size_t groupsAfter;
        std::size_t launches;
    };
    // Unlike a chain of commands, each row starts from its own `before`, so `groupsAfter` can be
    // read alone: the 2 groups of the sample become 3 with a merge and 1 with a replace.
    const std::vector<Case> cases{
        {"list", sampleLibrary(), 0, "Alpha\n  One", "", 2, 0},
        {"run two", sampleLibrary(), 0, "Started \u201CTwo\u201D", "", 2, 1},
        {"run zzz", sampleLibrary(), 1, "", "no link or application matches", 2, 0},
        {"run one", twoAs, 0, "Started \u201COne\u201D", "", 2, 1},
        {"import " + dir.file("backup.json") + " --merge", sampleLibrary(), 0, "Added 1 group", "", 3, 0},
        {"import " + dir.file("backup.json") + " --replace", sampleLibrary(), 0,
         "Replaced the library with 1 group", "", 1, 0},
        {"import " + dir.file("broken.json") + " --merge", sampleLibrary(), 1, "",
         "not a library backup", 2, 0},
        {"import " + dir.file("absent.json") + " --merge", sampleLibrary(), 1, "", "could not read", 2, 0},
        {"export " + dir.file("out.json"), sampleLibrary(), 0, "Exported 2 groups", "", 2, 0},
    };
    for (const auto& c : cases) {
        // Resets the library and the launches, but not the launch history: runs of earlier rows
        // stay in the preferences and can break a tie in a later one.
        store(c.before);
        launcher.launches.clear();
        const auto out = run(c.line);
        EXPECT_EQ(out.status, c.status) << c.line << "\n" << out.err;
        // An empty text is found in any string, so a row that leaves it empty does not check that
        // stream.
        EXPECT_NE(out.out.find(c.inOut), std::string::npos) << c.line << ": " << out.out;
        EXPECT_NE(out.err.find(c.inErr), std::string::npos) << c.line << ": " << out.err;
        EXPECT_EQ(stored().size(), c.groupsAfter) << c.line;
        EXPECT_EQ(launcher.launches.size(), c.launches) << c.line;
    }
    // The export row wrote this file; it holds the same bytes as the encoded library.
    EXPECT_EQ(dir.read("out.json"), *encodeLibrary(sampleLibrary()));
}

// Export writes over nothing it did not write: a backup of ours is replaced,
// anything else only with --force.
TEST_F(StoredCommandTest, ExportOverAFileThatIsNoBackupNeedsForce) {
    store(sampleLibrary());
    const std::string notes = "my notes, not a backup\n";
    dir.write("notes.txt", notes);
    // Decodes as a library, which is what lets the export below replace it without `--force`.
    dir.write("old.json", *encodeLibrary(Library{makeGroup("Old", 0, 0)}));
    auto out = run("export " + dir.file("notes.txt"));
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("--force"), std::string::npos) << out.err;
    // The refusal has to come before the file is opened for writing, or the notes would already be
    // gone.
    EXPECT_EQ(dir.read("notes.txt"), notes);
    EXPECT_TRUE(files.written.empty());
    for (const char* line : {"export notes.txt --force", "export old.json"}) {
        // Bare file names this time: the folder passed to `parseCommand` leads them into the
        // temporary one, and `typed[1]` is the name to read back.
        const std::vector<std::string> typed = words(line);
        cli::Store s{preferences, files, launcher, {}, 0};
        out = cli::runOnStore(std::get<cli::Command>(cli::parseCommand(typed, dir.path().string())), s);
        EXPECT_EQ(out.status, 0) << line << ": " << out.err;
        EXPECT_EQ(dir.read(typed[1]), *encodeLibrary(sampleLibrary())) << line;
    }
}

// A link that cannot start fails the command with its reason; a Shell command
// that fails later is told to whoever waits for it.
TEST_F(StoredCommandTest, RunFailuresGiveExitOneAndTheirReason) {
    store(sampleLibrary());
    // Makes the launcher refuse at once, so the reason is known while the command still runs and
    // goes into its own output.
    launcher.failWith = "No such program";
    auto out = run("run two");
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("could not start \u201CTwo\u201D: No such program"), std::string::npos) << out.err;
    launcher.failWith.reset();

    std::vector<cli::Output> told;
    auto command = std::get<cli::Command>(cli::parseCommand(words("run two")));
    // Called after `runOnStore` has returned, so `told` must outlive the handler that the launcher
    // keeps.
    command.tellFailedEnd = [&told](const cli::Output& later) { told.push_back(later); };
    cli::Store s{preferences, files, launcher, {}, 0};
    out = cli::runOnStore(command, s);
    // A start counts as success here; the way the command ends is not known yet.
    EXPECT_EQ(out.out, "Started \u201CTwo\u201D\n");
    ASSERT_TRUE(launcher.lastExitHandler) << "a Shell command's end is watched";
    // The shell's status 2 goes into the text, while the status told to the terminal is 1, as for
    // other failures.
    launcher.lastExitHandler({2, "zsh: command not found: nope"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].status, 1);
    EXPECT_NE(told[0].err.find("failed with exit status 2"), std::string::npos) << told[0].err;
    EXPECT_NE(told[0].err.find("command not found: nope"), std::string::npos) << told[0].err;
}

TEST_F(StoredCommandTest, EqualMatchesWithoutAnExactTitleAreListedAndNothingRuns) {
    Library library{makeGroup("G", 0, 0)};
    // Both titles match "mail" equally well and neither is exactly that word, so no rule picks
    // one.
    library[0].edit().links = {makeLink("Mail work"), makeLink("Mail home")};
    store(library);
    // Has to come before any other run: once the history holds a run of Mail home, the same query
    // starts it.
    const auto out = run("run mail");
    EXPECT_EQ(out.status, cli::kAmbiguous);
    EXPECT_NE(out.err.find("Mail work"), std::string::npos);
    EXPECT_NE(out.err.find("Mail home"), std::string::npos);
    EXPECT_TRUE(launcher.launches.empty());
    // A run is remembered, and the link run before wins the next tie.
    EXPECT_EQ(run("run mail home").status, 0);
    EXPECT_EQ(run("run mail").out, "Started \u201CMail home\u201D\n");
    EXPECT_FALSE(LaunchHistory::decode(std::get<fake::Bytes>(preferences.values.at(kLaunchHistoryKey)).value)
                     ->empty());
}

// Installed applications rank among the links, as in the find box.
TEST_F(StoredCommandTest, RunAndListRankApplicationsToo) {
    store(sampleLibrary());
    // Each query below reaches an application by another field: "math" is only a keyword, "arith"
    // begins the generic name, and "tw" begins the name Twine as well as the link title Two.
    const std::vector<platform::InstalledApp> apps{
        {"org.example.Calc.desktop", "Calculator", "Arithmetic", {"math", "sum"}, "calc"},
        {"org.example.Twine.desktop", "Twine", "", {}, "twine"}};
    // Like `run`, but with a source of applications, which `run` leaves unset.
    auto withApps = [&](const std::string& line) {
        cli::Store s{preferences, files, launcher, {}, 1'700'000'000};
        s.applications = [&] { return apps; };
        return cli::runOnStore(std::get<cli::Command>(cli::parseCommand(words(line))), s);
    };
    // The columns are title, group, type and target, with tabs between them; the target is the
    // application's id without its `.desktop` ending.
    EXPECT_EQ(withApps("list math").out, "Calculator\tApplication\tApp\torg.example.Calc\n");
    EXPECT_EQ(withApps("list tw").out, "Two\tAlpha\tShell\techo 2\nTwine\tApplication\tApp\torg.example.Twine\n")
        << "equal matches: links first";
    const auto out = withApps("run arith");
    EXPECT_EQ(out.out, "Started \u201CCalculator\u201D\n") << out.err;
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].steps.at(0).target, "org.example.Calc") << "as an App link starts it";
    const auto history =
        LaunchHistory::decode(std::get<fake::Bytes>(preferences.values.at(kLaunchHistoryKey)).value);
    ASSERT_TRUE(history);
    // The history files an application under `app:` and its full id, ending included, though the
    // launch target above goes without the ending.
    EXPECT_GT(history->score("app:org.example.Calc.desktop", 1'700'000'000), 0);
    // This second run stores the history again. Calculator has no link in the library, and its
    // entry must survive all the same.
    EXPECT_EQ(withApps("run twine").out, "Started \u201CTwine\u201D\n");
    EXPECT_GT(LaunchHistory::decode(std::get<fake::Bytes>(preferences.values.at(kLaunchHistoryKey)).value)
                  ->score("app:org.example.Calc.desktop", 1'700'000'000),
              0)
        << "an application's runs are kept while it is installed";
}

TEST_F(StoredCommandTest, ReplaceKeepsTheOldLibraryAsideAndSaysWhere) {
    store(sampleLibrary());
    const std::string old = std::get<fake::Bytes>(preferences.values.at(kLibraryKey)).value;
    // A valid backup that holds no groups, so replacing with it empties the library.
    dir.write("backup.json", "[]");
    const auto out = run("import " + dir.file("backup.json") + " --replace");
    EXPECT_EQ(out.status, 0);
    // The copy must match byte for byte, which is why the old bytes were read before the import.
    EXPECT_EQ(std::get<fake::Bytes>(preferences.keptAside.begin()->second).value, old);
    EXPECT_NE(out.out.find("kept as"), std::string::npos) << out.out;
    EXPECT_TRUE(stored().empty()) << "no question asked for an empty backup";
}

TEST_F(StoredCommandTest, AnotherWriterOrAnUnreadableLibraryStopsChanges) {
    store(sampleLibrary());
    dir.write("backup.json", "[]");
    // The fake now refuses changes and gives this reason, which must reach the error output while
    // the library stays as it was.
    preferences.blockedBecause = "Another Vantarel is using this library";
    auto out = run("import " + dir.file("backup.json") + " --merge");
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("Another Vantarel"), std::string::npos);
    EXPECT_EQ(stored(), sampleLibrary());
    // Lifted so that the failures below can only come from the bytes that do not decode.
    preferences.blockedBecause.reset();
    preferences.values[kLibraryKey] = fake::Bytes{"not json"};
    for (const char* line : {"list", "run one"}) EXPECT_EQ(run(line).status, 1) << line;
    // Also refused, although `--json` hands on the stored bytes: they must decode first.
    EXPECT_EQ(run("list --json").status, 1);
}

TEST_F(StoredCommandTest, ListJsonIsTheStoredBytes) {
    preferences.values[kLibraryKey] = fake::Bytes{"[ ]"};
    // The space between the brackets shows that the bytes are not encoded anew.
    EXPECT_EQ(run("list --json").out, "[ ]");
}

// The same commands handed to the running program.
class RunningCommandTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // The command works on the library that the app holds in memory. As in the other fixture, the
    // line has to parse.
    cli::Output run(const std::string& line) {
        return app->runCommand(std::get<cli::Command>(cli::parseCommand(words(line))));
    }
};

TEST_F(RunningCommandTest, AChangeIsDrawnSavedAndUndoable) {
    dir.write("backup.json", *encodeLibrary(Library{makeGroup("Imported", 0, 0)}));
    // Launching has already loaded pages, so only a rise above this count shows that the board was
    // drawn again.
    const int pages = pagesLoaded();
    const auto out = run("import " + dir.file("backup.json") + " --merge");
    EXPECT_EQ(out.status, 0);
    // The app's writes land later than the change itself, so `stored` may be read only after this
    // wait.
    fp.preferences.waitForWrites();
    EXPECT_EQ(app->groups.size(), 3u);
    EXPECT_EQ(stored(), app->groups);
    EXPECT_GT(pagesLoaded(), pages) << "the board shows the change at once";
    app->undo();
    EXPECT_EQ(app->groups, sampleLibrary());
}

TEST_F(RunningCommandTest, BeforeTheIndexAnswersApplicationsAreReadOnTheSpot) {
    // The applications exist, but `install` has not delivered them, as when a command comes right
    // after the start. The command then reads them itself, which makes `reads` 1; after `install`
    // the delivered list serves and the count stays.
    fp.appIndex.apps = {{"org.example.Calc.desktop", "Calculator", "", {}, "calc"}};
    EXPECT_EQ(run("run calculator").out, "Started \u201CCalculator\u201D\n");
    EXPECT_EQ(fp.appIndex.reads, 1);
    fp.appIndex.install(fp.appIndex.apps);
    EXPECT_EQ(run("list calc").out, "Calculator\tApplication\tApp\torg.example.Calc\n");
    EXPECT_EQ(fp.appIndex.reads, 1) << "the index's own list once it has answered";
}

TEST_F(RunningCommandTest, RunStartsTheBestMatchAndListShowsTheBoard) {
    EXPECT_EQ(run("run four").out, "Started \u201CFour\u201D\n");
    EXPECT_EQ(fp.launcher.launches.size(), 1u);
    // Also shows that a run leaves the library as it was.
    EXPECT_EQ(run("list").out, cli::listText(sampleLibrary()));
    EXPECT_EQ(run("list --json").out, *encodeLibrary(app->groups));
    EXPECT_EQ(run("run nothing-like-it").status, 1);
}

// In the running program a failed Shell command is told in the board as
// after a click, and to the terminal when it waits; export minds a foreign file.
TEST_F(RunningCommandTest, FailuresAreToldAsAClickTellsThem) {
    std::vector<cli::Output> told;
    auto command = std::get<cli::Command>(cli::parseCommand(words("run two")));
    command.tellFailedEnd = [&told](const cli::Output& later) { told.push_back(later); };
    EXPECT_EQ(app->runCommand(command).status, 0);
    ASSERT_TRUE(fp.launcher.lastExitHandler);
    // One end is told twice: to `tellFailedEnd` with status 1, and as a notice in the board whose
    // text names the 127.
    fp.launcher.lastExitHandler({127, "zsh: command not found: nope"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].status, 1);
    const auto notices = boardNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices.back().dump().find("failed with exit status 127"), std::string::npos)
        << notices.back().dump();

    fp.launcher.failWith = "Permission denied";
    const auto out = run("run two");
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("Permission denied"), std::string::npos);
    fp.launcher.failWith.reset();

    dir.write("notes.txt", "notes");
    // The refused export comes first, so the notes can be seen intact before the forced one
    // replaces them.
    EXPECT_EQ(run("export " + dir.file("notes.txt")).status, 1);
    EXPECT_EQ(dir.read("notes.txt"), "notes");
    EXPECT_EQ(run("export " + dir.file("notes.txt") + " --force").status, 0);
    EXPECT_EQ(dir.read("notes.txt"), *encodeLibrary(app->groups));
}

}  // namespace
}  // namespace vantarel::testing
