// Copies of the library (undo steps, the writer's snapshot) share every group
// until one copy changes it; reading never makes a copy.
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// The link's identifier is the group's with a 1 added, so groups with different identifiers made
// here do not share a link identifier.
LinkGroup group(const std::string& id, std::int64_t x) {
    LinkGroup g = makeGroup("G " + id, x, 0);
    g.id = id;
    g.links = std::vector<QuickLink>{{id + "1", "T", "i", "c", "Shell", "p"}};
    return g;
}

// Compares libraries by what would be stored. Equal text does not mean shared records, which is
// why the tests also ask sharesWith.
std::string text(const Library& library) { return *encodeLibrary(library); }

TEST(SharedGroup, EditCopiesTheRecordOnlyWhileAnotherCopyHoldsIt) {
    SharedGroup original = group("A", 1);
    SharedGroup copy = original;
    ASSERT_TRUE(copy.sharesWith(original));

    // Two holders share the record at this point, so edit() has to give the copy a record of its
    // own before returning a reference that can be written through.
    LinkGroup& mine = copy.edit();
    EXPECT_NE(&mine, &original.get());
    mine.x = 2;
    mine.links.push_back(QuickLink{"A2", "", "", "", "", ""});
    EXPECT_EQ(*original, group("A", 1)) << "the copy's change reached the original";
    // The copy is now the only holder of its record. A second edit() must return the same address;
    // copying again would leave the reference taken earlier pointing at an outdated record.
    EXPECT_EQ(&copy.edit(), &mine) << "a record held once is changed in place";

    // Once the other copy is gone, the original is changed in place as well.
    const LinkGroup* own = &original.get();
    // Lets go of the copy's own record, so the reference taken from it above must not be used
    // after this.
    copy = SharedGroup();
    EXPECT_EQ(&original.edit(), own);
}

// The two sides are functions and not values, so each test builds its own records and equality
// cannot come from both sides sharing one.
struct Equality {
    const char* name;
    std::function<SharedGroup()> left, right;
    bool equal;
};

const Equality kEqualities[] = {
    {"ownRecordsSameMembers", [] { return SharedGroup(group("A", 1)); },
     [] { return SharedGroup(group("A", 1)); }, true},
    {"oneMemberDiffers", [] { return SharedGroup(group("A", 1)); },
     [] { return SharedGroup(group("A", 2)); }, false},
    {"linksDiffer", [] { return SharedGroup(group("A", 1)); },
     [] {
         SharedGroup g = group("A", 1);
         g.edit().links[0].payload += " ";
         return g;
     },
     false},
    {"neverSetAndDefaultGroup", [] { return SharedGroup(); },
     [] { return SharedGroup(LinkGroup{}); }, true},
    {"neverSetAndAGroup", [] { return SharedGroup(); },
     [] { return SharedGroup(group("A", 1)); }, false},
};

class SharedGroupEquality : public ::testing::TestWithParam<Equality> {};

// Equality looks through to the group's members, in both directions and against a plain LinkGroup.
// A holder that was never set must equal one holding a default group, so comparing has to cope
// with the unset state.
TEST_P(SharedGroupEquality, ComparesTheMembersNotTheRecords) {
    const SharedGroup left = GetParam().left();
    const SharedGroup right = GetParam().right();
    EXPECT_EQ(left == right, GetParam().equal);
    EXPECT_EQ(right == left, GetParam().equal);
    EXPECT_EQ(left == right.get(), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedGroupEquality, ::testing::ValuesIn(kEqualities),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer thread encodes its snapshot while the main thread goes on
// changing the library: it must see the library exactly as handed over.
TEST(SharedGroup, AWriterReadingItsSnapshotNeverSeesLaterChanges) {
    Library library;
    for (int i = 0; i < 64; ++i) library.push_back(group("G" + std::to_string(i), i));
    // Copies the list but shares the 64 records, so the first edit() of a group below is what
    // parts the library from the snapshot.
    auto snapshot = std::make_shared<const Library>(library);
    const std::string handedOver = text(*snapshot);
    std::vector<std::string> seen;
    // The snapshot is moved into the thread, which leaves the writer as its only owner. The list
    // of results is captured by reference and needs no lock, because the main thread reads it only
    // after join().
    std::thread writer([snapshot = std::move(snapshot), &seen]() mutable {
        for (int i = 0; i < 20; ++i) seen.push_back(text(*snapshot));
        // Drops the writer's hold on the records, possibly while the main thread is inside edit().
        // Whether a record is still shared can therefore change under that check, and both
        // outcomes must be right.
        snapshot.reset();
    });
    for (int round = 0; round < 200; ++round) {
        for (auto& each : library) {
            // Taken anew in each round, since the record behind a group may be replaced by a copy;
            // a reference kept from before that would write into the snapshot's record.
            LinkGroup& g = each.edit();
            g.x += 1;
            g.links[0].title += "x";
        }
    }
    writer.join();
    ASSERT_EQ(seen.size(), 20u);
    for (const auto& each : seen) EXPECT_EQ(each, handedOver);
    // Group 5 starts at x = 5 and gains 1 in each of 200 rounds, which shows that copying lost
    // none of the changes.
    EXPECT_EQ(library[5]->x, 5 + 200);
}

// Declared ahead because Operation takes a reference to the class in its function, while the class
// itself needs Operation as its parameter type.
class SharedGroupsTest;

struct Operation {
    const char* name;
    std::set<std::string> changes;  // the groups the operation changes
    std::function<void(SharedGroupsTest&)> run;
};

// Starts the app with the sample groups and one more, C, which the test moves beforehand to set
// off a write. The small public methods pass on to fixture members, since the lambdas in the table
// are not members themselves.
class SharedGroupsTest : public AppTest, public ::testing::WithParamInterface<Operation> {
public:
    void SetUp() override {
        Library library = sampleLibrary();
        library.push_back(group("C", 600));
        launchWith(library);
    }
    void board(const std::string& body) { postBoard(body); }
    void dialog(const std::string& body) { postDialog(body); }
    void answer(int button) { fp.modal.alertAnswers.push_back(button); }
    AppDelegate& controller() { return *app; }
    void importWith(int button) {
        dir.write("in.json", *encodeLibrary({group("In", 10)}));
        fp.modal.openAnswers.push_back(dir.file("in.json"));
        // The file and the button are queued before the message is posted, because the import asks
        // for both while the message is being handled.
        answer(button);
        board(R"({"action":"importData"})");
    }
    // Whether the library shown still holds `kept`'s record of that group.
    ::testing::AssertionResult shared(const SharedGroup& kept) {
        // Looks the group up by identifier, because an operation may add or remove groups and
        // shift the positions.
        const int now = findGroupIndex(app->groups, kept->id);
        if (now < 0) return ::testing::AssertionFailure() << kept->id << " is gone";
        if (!app->groups[static_cast<std::size_t>(now)].sharesWith(kept))
            return ::testing::AssertionFailure() << kept->id << " was copied";
        return ::testing::AssertionSuccess() << kept->id << " is shared";
    }
};

// These texts begin with a comma and end with the closing brace: they complete an object that a
// caller opened with its action, and are not valid JSON alone.
const std::string kLinkFields =
    R"(,"title":"T","icon":"i","color":"c","actionType":"Shell","payload":"q"})";
const std::string kGroupFields = R"(,"title":"G","headerColor":"#1","bgColor":"#2","icon":""})";

// The second member names the existing groups whose records may not stay shared. Cloning, adding
// and merging only add groups, so their set is empty. A deleted group counts as changed, since it
// can no longer be found; replacing the library therefore names all three.
const Operation kOperations[] = {
    {"moveGroup", {"B"},
     [](SharedGroupsTest& t) { t.board(R"({"action":"moveGroup","groupId":"B","x":-5,"y":9})"); }},
    {"resizeGroup", {"B"},
     [](SharedGroupsTest& t) { t.board(R"({"action":"resizeGroup","groupId":"B","w":1,"h":2})"); }},
    {"toggleCollapse", {"A"},
     [](SharedGroupsTest& t) { t.board(R"({"action":"toggleCollapse","groupId":"A"})"); }},
    {"cloneGroup", {},
     [](SharedGroupsTest& t) { t.board(R"({"action":"cloneGroup","groupId":"A"})"); }},
    {"deleteGroup", {"A"},
     [](SharedGroupsTest& t) {
         t.answer(0);
         t.board(R"({"action":"deleteGroup","groupId":"A"})");
     }},
    {"deleteLinkDirect", {"A"},
     [](SharedGroupsTest& t) {
         t.board(R"({"action":"deleteLinkDirect","groupId":"A","linkId":"a2"})");
     }},
    {"moveLink", {"A", "B"},
     [](SharedGroupsTest& t) {
         t.board(R"({"action":"moveLink","linkId":"a1","fromGroupId":"A","toGroupId":"B"})");
     }},
    {"moveLinkWithinItsGroup", {"A"},
     [](SharedGroupsTest& t) {
         // Moving a link to the group it is already in must still alter the stored text, because
         // the test first asserts that something changed.
         t.board(R"({"action":"moveLink","linkId":"a1","fromGroupId":"A","toGroupId":"A"})");
     }},
    {"reorderLink", {"A"},
     [](SharedGroupsTest& t) {
         t.board(R"({"action":"reorderLink","groupId":"A","linkId":"a3","newIndex":0})");
     }},
    {"dialogSave", {"A"},
     [](SharedGroupsTest& t) {
         t.controller().showEditDialog("A", "a1");
         t.dialog(R"({"action":"save")" + kLinkFields);
     }},
    {"dialogAdd", {"B"},
     [](SharedGroupsTest& t) {
         t.controller().showAddDialog("B");
         t.dialog(R"({"action":"save")" + kLinkFields);
     }},
    {"dialogDuplicate", {"A"},
     [](SharedGroupsTest& t) {
         t.controller().showEditDialog("A", "a1");
         t.dialog(R"({"action":"duplicate")" + kLinkFields);
     }},
    {"dialogDelete", {"B"},
     [](SharedGroupsTest& t) {
         t.controller().showEditDialog("B", "b1");
         t.answer(0);
         t.dialog(R"({"action":"delete"})");
     }},
    {"groupSave", {"A"},
     [](SharedGroupsTest& t) {
         t.controller().showEditGroupDialog("A");
         t.dialog(R"({"action":"saveGroup")" + kGroupFields);
     }},
    {"groupAdd", {},
     [](SharedGroupsTest& t) {
         t.controller().showAddGroupDialog();
         t.dialog(R"({"action":"saveGroup")" + kGroupFields);
     }},
    {"importMerge", {}, [](SharedGroupsTest& t) { t.importWith(1); }},
    {"importReplace", {"A", "B", "C"}, [](SharedGroupsTest& t) { t.importWith(0); }},
};

// Holds a copy of the library across one operation and checks everyone who might see it: the copy,
// the write already under way, the write after it and the undo step. The changed groups must have
// new records and the others must keep theirs.
TEST_P(SharedGroupsTest, AChangeReachesNoOtherCopyAndCopiesOnlyTheGroupsItChanges) {
    fp.preferences.holdWrites = true;
    // With writes held, this one waits with its snapshot until runNextWrite(). The library is then
    // copied after the move, so the snapshot, the copy and the undo step of the operation all
    // stand for the same state.
    app->moveGroup("C", 7, 7);  // a write starts with the library as it is now
    const Library kept = app->groups;
    const std::string keptText = text(kept);

    GetParam().run(*this);
    ASSERT_NE(text(app->groups), keptText) << "the change did not happen";
    EXPECT_EQ(text(kept), keptText) << "the change reached another copy";
    for (const auto& each : kept) {
        if (GetParam().changes.count(each->id)) EXPECT_FALSE(shared(each));
        else EXPECT_TRUE(shared(each));
    }

    // The write begun before the operation runs only now and must store the earlier state; the
    // next one stores the changed library.
    fp.preferences.runNextWrite();
    EXPECT_EQ(storedBytes(), keptText) << "the running write saw the change";
    fp.preferences.runNextWrite();
    EXPECT_EQ(storedBytes(), text(app->groups));

    // One undo takes back the operation alone. The move of C came before the copy was taken and
    // has to remain.
    postBoard(R"({"action":"undo"})");
    EXPECT_EQ(text(app->groups), keptText);
    for (const auto& each : kept) EXPECT_TRUE(shared(each)) << "undo gives back the very records";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, SharedGroupsTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadingTest;

struct Reading {
    const char* name;
    std::function<void(ReadingTest&)> run;
};

// Runs something that should leave the library as it is. It starts from the sample alone, as no
// earlier write is needed here.
class ReadingTest : public AppTest, public ::testing::WithParamInterface<Reading> {
public:
    void SetUp() override { launchWith(sampleLibrary()); }
    void board(const std::string& body) { postBoard(body); }
    void dialog(const std::string& body) { postDialog(body); }
    void answer(int button) { fp.modal.alertAnswers.push_back(button); }
    void exportTo(const std::string& name) { fp.modal.saveAnswers.push_back(dir.file(name)); }
    AppDelegate& controller() { return *app; }
};

// Besides plain reading, the table holds changes that come to nothing: cancelled with button 1, or
// aimed at a group or link that does not exist.
const Reading kReadings[] = {
    {"redraw", [](ReadingTest& t) { t.controller().refreshWebView(); }},
    {"save", [](ReadingTest& t) { t.controller().saveData(); }},
    {"editDialog", [](ReadingTest& t) { t.controller().showEditDialog("A", "a2"); }},
    {"groupDialog", [](ReadingTest& t) { t.controller().showEditGroupDialog("B"); }},
    {"deleteGroupCancelled",
     [](ReadingTest& t) {
         t.answer(1);
         t.board(R"({"action":"deleteGroup","groupId":"A"})");
     }},
    {"dialogDeleteCancelled",
     [](ReadingTest& t) {
         t.controller().showEditDialog("A", "a1");
         t.answer(1);
         t.dialog(R"({"action":"delete"})");
     }},
    {"moveMissingGroup",
     [](ReadingTest& t) { t.board(R"({"action":"moveGroup","groupId":"Z","x":1,"y":1})"); }},
    {"reorderMissingLink",
     [](ReadingTest& t) {
         t.board(R"({"action":"reorderLink","groupId":"A","linkId":"z","newIndex":0})");
     }},
    {"moveLinkToMissingGroup",
     [](ReadingTest& t) {
         // The source group exists and only the target is missing, so calling edit() on A before
         // looking for Z would already copy A's record.
         t.board(R"({"action":"moveLink","linkId":"a1","fromGroupId":"A","toGroupId":"Z"})");
     }},
    {"launch", [](ReadingTest& t) { t.board(R"({"action":"click","linkId":"b1"})"); }},
    {"export",
     [](ReadingTest& t) {
         t.exportTo("out.json");
         t.board(R"({"action":"exportData"})");
     }},
};

TEST_P(ReadingTest, LeavesEveryGroupShared) {
    // This second holder is what makes the test work: with it in place, an edit() copies the
    // record even if nothing is then written to it, and sharesWith shows it where comparing
    // members would not.
    const Library kept = app->groups;
    GetParam().run(*this);
    ASSERT_EQ(app->groups.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_TRUE(app->groups[i].sharesWith(kept[i])) << kept[i]->id << " was copied";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfRead, ReadingTest, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantarel::testing
