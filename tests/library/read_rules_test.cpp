// What every way of reading a library makes of it: ids unique, and no text a
// record may not hold.
#include <functional>
#include <set>

#include "library/store.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

QuickLink plainLink(const std::string& id) { return {id, "t " + id, "i", "c", "Shell", "p"}; }
// The title carries the identifier the group was made with, so it still shows where the record
// came from after the identifier is replaced.
LinkGroup plainGroup(const std::string& id, std::vector<QuickLink> links) {
    return {id, "G " + id, 0, 0, 180, 250, "", "", "", false, std::move(links)};
}

struct Repeats {
    const char* name;
    Library library;
};

// In everythingThrice the first g keeps its identifier and the two after it get new ones. Link x
// is used three times over two groups, so its first use is kept and the other two are replaced.
const Repeats kRepeats[] = {
    {"linkTwiceInAGroup", {plainGroup("g1", {plainLink("a"), plainLink("a"), plainLink("b")})}},
    {"linkInTwoGroups", {plainGroup("g1", {plainLink("a")}), plainGroup("g2", {plainLink("a")})}},
    {"groupTwice", {plainGroup("g1", {plainLink("a")}), plainGroup("g1", {plainLink("b")})}},
    {"everythingThrice",
     {plainGroup("g", {plainLink("x"), plainLink("x")}), plainGroup("g", {plainLink("x")}),
      plainGroup("g", {})}},
    // Groups and links are told apart by kind: the same text may name one of each.
    {"groupAndLinkShareAnId", {plainGroup("a", {plainLink("a")})}},
};

// Ids unique among groups and among all links; in order, each first one kept
// and every other member as it was.
void expectUniqueKeepingTheFirst(const Library& read, const Library& given, const std::string& how) {
    // This has to stop the check when it fails, because the loop below uses positions in the read
    // library to index the given one.
    ASSERT_EQ(read.size(), given.size()) << how;
    // Both sets outlive the loop over the groups, so a link repeated in another group counts as a
    // repeat. Keeping two sets lets a group and a link share a text without a clash.
    std::set<std::string> groupIds, linkIds;
    for (std::size_t g = 0; g < read.size(); ++g) {
        const LinkGroup& out = read[g];
        const LinkGroup& in = given[g];
        // The identifier must be kept exactly when nothing before it used the same one. Comparing
        // the two conditions for equality catches both errors: a first use that was replaced and a
        // repeat that was kept.
        EXPECT_EQ(groupIds.count(in.id) == 0, out.id == in.id) << how << ": group " << g;
        EXPECT_TRUE(groupIds.insert(out.id).second) << how << ": group id " << out.id;
        // If a first use was wrongly replaced, this still marks the given identifier as used, so
        // later groups are judged by the order of the input.
        groupIds.insert(in.id);
        EXPECT_EQ(out.title, in.title) << how;
        ASSERT_EQ(out.links.size(), in.links.size()) << how;
        for (std::size_t l = 0; l < out.links.size(); ++l) {
            const QuickLink& before = in.links[l];
            QuickLink after = out.links[l];
            EXPECT_EQ(linkIds.count(before.id) == 0, after.id == before.id) << how << ": " << l;
            EXPECT_TRUE(linkIds.insert(after.id).second) << how << ": link id " << after.id;
            linkIds.insert(before.id);
            // Puts the given identifier back, so the comparison of whole records covers the other
            // members without failing on the one that may rightly differ.
            after.id = before.id;
            EXPECT_EQ(after, before) << how;
        }
    }
}

// One way for JSON text to get into the program. The function returns the library afterwards held
// by the app, so the same checks fit each way.
struct ReadPath {
    const char* name;
    // The library the program shows after reading `json` this way.
    std::function<Library(AppTest&, const std::string&)> read;
};

// GoogleTest finds these overloads through the argument's namespace and prints the name; without
// them it would fall back to dumping the object's bytes.
void PrintTo(const ReadPath& path, std::ostream* out) { *out << path.name; }
void PrintTo(const Repeats& repeats, std::ostream* out) { *out << repeats.name; }

// Runs one way of reading against one set of repeats. The using-declarations make the fixture's
// members public, because the free function and the lambdas below are not members and reach them
// through a cast.
class ReadPathTest : public AppTest,
                     public ::testing::WithParamInterface<std::tuple<ReadPath, Repeats>> {
public:
    using AppTest::app;
    using AppTest::dir;
    using AppTest::fp;
    using AppTest::launchWith;
};

// Starts from an empty library, so replacing and merging must both end with just the file's
// groups. The file and the answers are queued before importData runs, as it asks for them on the
// way; the caller's answer goes to the first alert, 0 for replace and 1 for merge. The cast holds
// only because the callers pass a ReadPathTest.
Library importing(AppTest& t, const std::string& json, int answer) {
    auto& self = static_cast<ReadPathTest&>(t);
    self.launchWith(Library{});
    self.dir.write("in.json", json);
    self.fp.modal.openAnswers.push_back(self.dir.file("in.json"));
    self.fp.modal.alertAnswers = {answer, 0};
    self.app->importData();
    return self.app->groups;
}

const ReadPath kPaths[] = {
    {"start",
     [](AppTest& t, const std::string& json) {
         static_cast<ReadPathTest&>(t).launchWith(json);
         return static_cast<ReadPathTest&>(t).app->groups;
     }},
    {"outsideEdit",
     [](AppTest& t, const std::string& json) {
         auto& self = static_cast<ReadPathTest&>(t);
         self.launchWith(Library{});
         // The stored value changes while the program runs. The test makes no call to read it
         // again, so the app has to take the change in by itself.
         self.fp.preferences.changeOutside(kLibraryKey, json);
         return self.app->groups;
     }},
    {"replaceImport", [](AppTest& t, const std::string& json) { return importing(t, json, 0); }},
    {"mergeImport", [](AppTest& t, const std::string& json) { return importing(t, json, 1); }},
};

// Reads a library with repeated identifiers, checks the replacements, then deletes one link and
// one group by identifier. Two records still sharing an identifier would show up here as a count
// that drops by more than one or as the wrong record gone.
TEST_P(ReadPathTest, RepeatedIdsGetFreshOnesAndADeleteTakesOneRecord) {
    const auto& [path, repeats] = GetParam();
    const std::string json = *encodeLibrary(repeats.library);
    const Library read = path.read(*this, json);
    expectUniqueKeepingTheFirst(read, repeats.library, path.name);

    std::size_t links = 0;
    for (const LinkGroup& group : read) links += group.links.size();
    const LinkGroup& first = read[0];
    if (!first.links.empty()) {
        app->deleteLinkDirect(first.id, first.links[0].id);
        // Counts over all the groups, since the second holder of a repeated link identifier may
        // sit in a different group.
        std::size_t left = 0;
        for (const LinkGroup& group : app->groups) left += group.links.size();
        EXPECT_EQ(left, links - 1) << path.name << ": one delete, one link";
    }
    // Button 0 confirms the deletion. Assigning the list, where appending would be possible, drops
    // any answer left from an import.
    fp.modal.alertAnswers = {0};
    app->deleteGroup(read[0]->id);
    ASSERT_EQ(app->groups.size(), read.size() - 1) << path.name << ": one delete, one group";
    // With the first group gone the others move up one place, so old position g is now g - 1 and
    // the order is unchanged.
    for (std::size_t g = 1; g < read.size(); ++g) EXPECT_EQ(app->groups[g - 1]->id, read[g]->id);
}

// Four ways of reading times five sets of repeats give 20 tests, with names such as
// start_groupTwice. GoogleTest takes only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, ReadPathTest, ::testing::Combine(::testing::ValuesIn(kPaths), ::testing::ValuesIn(kRepeats)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A record with a text it may not hold fails the read, named in the problem;
// one just within the limits is read whole.
TEST(TextRules, TheReaderRefusesWhatNoRecordMayHold) {
    // The explicit length keeps the NUL and the b after it; built from the literal alone, the
    // string would end at the NUL and hold just "a".
    const std::string nul("a\0b", 3);
    struct Case {
        const char* name;
        std::function<void(Library&)> change;
        const char* problem;  // nullptr: read whole
    };
    // The messages count from 1 and the code from 0, so links[1] of l[0] is reported as group 1,
    // link 2. The lambdas go through edit() because a group in a library is a shared record that
    // can only be changed that way.
    const Case cases[] = {
        {"linkIdNul", [&](Library& l) { l[0].edit().links[0].id = nul; },
         "Group 1, link 1: the identifier holds a NUL character (U+0000)."},
        {"linkTitleNul", [&](Library& l) { l[1].edit().links[0].title = nul; },
         "Group 2, link 1: the title holds a NUL character (U+0000)."},
        {"iconNul", [&](Library& l) { l[0].edit().links[1].icon = nul; },
         "Group 1, link 2: the icon holds a NUL character (U+0000)."},
        {"colourNul", [&](Library& l) { l[0].edit().links[1].color = nul; },
         "Group 1, link 2: the colour holds a NUL character (U+0000)."},
        {"actionTypeNul", [&](Library& l) { l[0].edit().links[1].actionType = nul; },
         "Group 1, link 2: the action type holds a NUL character (U+0000)."},
        {"payloadNul", [&](Library& l) { l[0].edit().links[2].payload = "echo safe" + nul; },
         "Group 1, link 3: the payload holds a NUL character (U+0000)."},
        {"groupIdNul", [&](Library& l) { l[1].edit().id = nul; },
         "Group 2: the identifier holds a NUL character (U+0000)."},
        {"groupTitleNul", [&](Library& l) { l[0].edit().title = nul; },
         "Group 1: the title holds a NUL character (U+0000)."},
        {"headerColourNul", [&](Library& l) { l[0].edit().headerColor = nul; },
         "Group 1: the header colour holds a NUL character (U+0000)."},
        {"backgroundColourNul", [&](Library& l) { l[0].edit().bgColor = nul; },
         "Group 1: the background colour holds a NUL character (U+0000)."},
        {"groupIconNul", [&](Library& l) { l[0].edit().icon = nul; },
         "Group 1: the icon holds a NUL character (U+0000)."},
        {"linkTitleTooLong", [](Library& l) { l[0].edit().links[0].title = std::string(4097, 'x'); },
         "Group 1, link 1: the title is longer than 4,096 characters."},
        {"groupTitleTooLong", [](Library& l) { l[1].edit().title = std::string(4097, 'x'); },
         "Group 2: the title is longer than 4,096 characters."},
        {"payloadTooLong", [](Library& l) { l[1].edit().links[0].payload = std::string(65537, 'x'); },
         "Group 2, link 1: the payload is longer than 65,536 characters."},
        // Characters, not bytes: 4,096 rockets are 16,384 bytes.
        {"titleAtTheLimit",
         [](Library& l) {
             std::string rockets;
             for (int i = 0; i < 4096; ++i) rockets += "🚀";
             l[0].edit().links[0].title = rockets;
             l[1].edit().title = rockets;
         },
         nullptr},
        {"payloadAtTheLimit",
         [](Library& l) {
             std::string text;
             // Two bytes in UTF-8, so this text is 131,072 bytes long and would be refused if the
             // limit of 65,536 counted bytes.
             for (int i = 0; i < 65536; ++i) text += "ő";
             l[0].edit().links[0].payload = text;
         },
         nullptr},
        {"longIconAndColourHaveNoLimit",
         [](Library& l) {
             l[0].edit().links[0].icon = std::string(100000, 'i');
             l[0].edit().headerColor = std::string(100000, 'c');
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Library library = sampleLibrary();
        c.change(library);
        // Starts with text in it, so a successful read has to clear the problem and not merely
        // leave it alone.
        std::string problem = "left over";
        // The encoder accepts texts that the reader refuses; the dereference relies on that, and
        // it is how the bad texts reach the reader as JSON.
        const auto read = decodeLibrary(*encodeLibrary(library), problem);
        if (c.problem) {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(problem, c.problem) << c.name;
        } else {
            ASSERT_TRUE(read) << c.name;
            EXPECT_EQ(*read, library) << c.name;
            EXPECT_EQ(problem, "") << c.name;
        }
    }
    std::string problem;
    EXPECT_FALSE(decodeLibrary("[{]", problem));
    EXPECT_EQ(problem, "") << "a file that is not JSON has no text to name";
}

// Refused like any other unreadable file: kept aside, or left alone, and told.
class RefusedTextTest : public AppTest {
protected:
    static std::string withNul() {
        Library library = sampleLibrary();
        // The length 19 is 9 for "echo safe", 1 for the NUL and 9 for the rest. Without it the
        // payload would stop at the NUL and be an ordinary text.
        library[1].edit().links[0].payload = std::string("echo safe\0; touch x", 19);
        return *encodeLibrary(library);
    }
    static constexpr const char* kProblem =
        "Group 2, link 1: the payload holds a NUL character (U+0000).";
    // True when one notice has both this title and the exact problem in its detail, so a matching
    // title with some other reason does not pass.
    bool told(const std::string& title) {
        for (const auto& notice : boardNotices())
            if (notice["title"] == title &&
                notice["detail"].get<std::string>().find(kProblem) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(RefusedTextTest, AtStartTheFileIsKeptAsideWhole) {
    launchWith(withNul());
    ASSERT_EQ(fp.preferences.keptAside.size(), 1u);
    // Compares bytes, so the file set aside must be the one that was stored, with nothing repaired
    // or encoded anew.
    EXPECT_EQ(fp.preferences.keptAside.begin()->second, fake::PrefValue{fake::Bytes{withNul()}});
    EXPECT_TRUE(told("Your library could not be read"));
}

TEST_F(RefusedTextTest, AnOutsideEditIsNotTakenIn) {
    launchWith(sampleLibrary());
    fp.preferences.changeOutside(kLibraryKey, withNul());
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_TRUE(told("The library file was changed and cannot be read"));
}

TEST_F(RefusedTextTest, AnImportImportsNothing) {
    launchWith(sampleLibrary());
    dir.write("in.json", withNul());
    fp.modal.openAnswers.push_back(dir.file("in.json"));
    app->importData();
    // The file has to be refused before the question whether to replace or merge, so no alert may
    // have been shown.
    EXPECT_TRUE(fp.modal.alerts.empty()) << "nothing asked about a backup that is refused";
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_TRUE(told("Nothing was imported"));
}

}  // namespace
}  // namespace vantarel::testing
