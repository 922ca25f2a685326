// A long link list is held in chunks: a change to one copy copies only the
// chunk it touches, so an undo step of a very large group stays small.
#include <functional>
#include <random>

#include "board/link_ops.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Positions and bounds below are worked out from the real chunk size, so the tests still aim at
// the chunk edges if it changes.
constexpr std::size_t kChunk = SharedLinks::kChunk;

// The number fixes every field that differs, so two calls with one number give equal links. The
// tests use this to build the expected list anew instead of copying it.
QuickLink numbered(std::size_t n) {
    const std::string id = "L" + std::to_string(n);
    return {id, "T " + id, "i", "c", "Shell", "p " + id};
}

// Link n stands at position n with the id "L" plus n, which lets a test name a link by its
// starting position.
std::vector<QuickLink> numberedLinks(std::size_t count) {
    std::vector<QuickLink> links;
    for (std::size_t i = 0; i < count; ++i) links.push_back(numbered(i));
    return links;
}

// Ids in order, read both by walking and by position.
std::vector<std::string> idsOf(const SharedLinks& links) {
    // Walking and indexing find an item by different routes, so both are compared here, as is the
    // size. A mismatch is reported without ending the test.
    std::vector<std::string> walked;
    for (const auto& link : links) walked.push_back(link.id);
    EXPECT_EQ(walked.size(), links.size());
    for (std::size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(links[i].id, walked[i]) << i;
    return walked;
}
std::vector<std::string> idsOf(const std::vector<QuickLink>& links) {
    std::vector<std::string> ids;
    for (const auto& link : links) ids.push_back(link.id);
    return ids;
}

// One change written twice, once for the chunked list and once for a plain vector, which serves as
// the reference.
struct Change {
    const char* name;
    std::function<void(SharedLinks&)> shared;
    std::function<void(std::vector<QuickLink>&)> plain;
};

// At the front, at a chunk's edges, in the middle and at the end.
std::vector<Change> changes() {
    std::vector<Change> all;
    // Three chunks' worth of links and 17 more, so that the list ends in a chunk that is partly
    // filled.
    const std::size_t size = 3 * kChunk + 17;
    // The positions kChunk - 1 and kChunk lie on the two sides of the first edge when chunks are
    // full. The lambdas capture the position by value because they run after this loop has ended.
    for (const std::size_t at : {std::size_t{0}, kChunk - 1, kChunk, size / 2, size - 1}) {
        const std::string where = "At" + std::to_string(at);
        all.push_back({"erase", [=](SharedLinks& l) { l.erase(at); },
                       [=](std::vector<QuickLink>& l) { l.erase(l.begin() + static_cast<long>(at)); }});
        all.push_back({"insert", [=](SharedLinks& l) { l.insert(at, numbered(9999)); },
                       [=](std::vector<QuickLink>& l) {
                           l.insert(l.begin() + static_cast<long>(at), numbered(9999));
                       }});
        // Writing through the index has to give this list its own chunk first, or the new id would
        // show in each copy that shares it.
        all.push_back({"set", [=](SharedLinks& l) { l[at].id = "changed"; },
                       [=](std::vector<QuickLink>& l) { l[at].id = "changed"; }});
        // Finding the link by id works because the list is fresh, so "L" plus the position is the
        // id found there.
        all.push_back({"removeLink",
                       [=](SharedLinks& l) { EXPECT_TRUE(removeLink(l, "L" + std::to_string(at))); },
                       [=](std::vector<QuickLink>& l) { l.erase(l.begin() + static_cast<long>(at)); }});
        all.push_back({"reorderToFront",
                       [=](SharedLinks& l) { reorderLinks(l, "L" + std::to_string(at), 0); },
                       [=](std::vector<QuickLink>& l) {
                           // Rotating the range that ends just after the link brings it to the
                           // front and moves the earlier ones back by one: for position 3, L0 L1
                           // L2 L3 becomes L3 L0 L1 L2. At position 0 nothing moves.
                           std::rotate(l.begin(), l.begin() + static_cast<long>(at),
                                       l.begin() + static_cast<long>(at) + 1);
                       }});
    }
    all.push_back({"pushBack", [](SharedLinks& l) { l.push_back(numbered(9999)); },
                   [](std::vector<QuickLink>& l) { l.push_back(numbered(9999)); }});
    return all;
}

TEST(ChunkedLinks, AChangeCopiesOnlyTheChunksItTouches) {
    const std::size_t size = 3 * kChunk + 17;
    const SharedLinks original = numberedLinks(size);
    for (const Change& change : changes()) {
        // A new copy for each change, so that no change builds on the one before.
        SharedLinks copy = original;
        std::vector<QuickLink> expected = numberedLinks(size);
        change.shared(copy);
        change.plain(expected);
        EXPECT_EQ(idsOf(copy), idsOf(expected)) << change.name;
        EXPECT_EQ(copy.toVector(), expected) << change.name;
        // Compared with a list built anew, since a write that leaked through a shared chunk would
        // alter the original itself.
        EXPECT_EQ(original.toVector(), numberedLinks(size)) << change.name << " reached the original";
        // One chunk copied, or two where a shrunk chunk joined its neighbour.
        EXPECT_GE(copy.itemsSharedWith(original), size - 2 * kChunk) << change.name;
    }
}

// Any sequence of changes gives what a plain vector gives, and every copy
// kept on the way (as undo keeps them) stays as it was taken.
TEST(ChunkedLinks, RandomChangesAgreeWithAPlainVectorAndSpareEveryCopy) {
    // The fixed seed repeats the same run. The generator's numbers are set by the standard but the
    // distributions are not, so another standard library may take other steps.
    std::mt19937 random(22);
    SharedLinks links;
    std::vector<QuickLink> model;
    std::vector<std::pair<SharedLinks, std::vector<QuickLink>>> kept;
    // Each new link gets the next number. Only the second of the two calls in a step raises it, so
    // both lists receive the same link.
    std::size_t next = 0;
    for (int step = 0; step < 6000; ++step) {
        const auto size = model.size();
        // With an empty list, size - 1 would wrap to the largest value, so the position is 0
        // instead. Inserting there is still valid; erasing and editing are left out for that step.
        const auto at = size ? std::uniform_int_distribution<std::size_t>(0, size - 1)(random) : 0;
        // Of ten equal outcomes, three append, two insert, three erase and two edit. That is a
        // gain of about two links in ten steps, so the list ends with some 1,200 and chunks both
        // fill and shrink on the way.
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0: case 1: case 2:
                links.push_back(numbered(next));
                model.push_back(numbered(next++));
                break;
            case 3: case 4:
                links.insert(at, numbered(next));
                model.insert(model.begin() + static_cast<long>(at), numbered(next++));
                break;
            case 5: case 6: case 7:
                if (!size) break;
                links.erase(at);
                model.erase(model.begin() + static_cast<long>(at));
                break;
            default:
                if (!size) break;
                links[at].title += "+";
                model[at].title += "+";
        }
        // Keeps 24 pairs, after steps 0, 250 and so on to 5750.
        if (step % 250 == 0) kept.emplace_back(links, model);
        ASSERT_EQ(links.size(), model.size()) << step;
    }
    EXPECT_EQ(links.toVector(), model);
    EXPECT_EQ(idsOf(links), idsOf(model));
    // Checked only at the end, when the later changes have all had their chance to reach a kept
    // copy.
    for (const auto& [copy, then] : kept) EXPECT_EQ(copy.toVector(), then);
}

// Each change the board or a dialog makes to one link of a big group leaves
// the undo copy sharing all but a chunk or two of its links.
class BigGroupTest : public AppTest {
protected:
    static constexpr std::size_t kLinks = 20 * kChunk;
    void SetUp() override {
        Library library = sampleLibrary();
        // The tests change group "A" and measure the first group in the library, so these must be
        // the same one.
        library[0].edit().links = numberedLinks(kLinks);
        launchWith(library);
    }
};

TEST_F(BigGroupTest, EachChangeToOneLinkKeepsTheRestShared) {
    // Ten chunks in, far from both ends, so the change falls inside the list.
    const std::string middle = "L" + std::to_string(kLinks / 2);
    const struct {
        const char* name;
        std::function<void()> change;
        std::size_t linksAfter;
    } cases[] = {
        {"deleteLinkDirect", [&] { app->deleteLinkDirect("A", middle); }, kLinks - 1},
        {"moveLink", [&] { app->moveLink(middle, "A", "B"); }, kLinks - 1},
        {"reorderLink", [&] { app->reorderLink("A", middle, 3); }, kLinks},
        {"dialogSave",
         [&] {
             // The dialog has to be opened for the link first, as the message posted after it does
             // not say which link it is for.
             app->showEditDialog("A", middle);
             postDialog(R"({"action":"save","title":"New","icon":"i","color":"c",)"
                        R"("actionType":"Shell","payload":"p"})");
         },
         kLinks},
    };
    for (const auto& c : cases) {
        // Holds the state before the change, both to measure what is still shared and to compare
        // with after the undo.
        const Library before = app->groups;
        c.change();
        ASSERT_EQ(app->groups[0]->links.size(), c.linksAfter) << c.name;
        // At least 17 of the 20 chunks' worth must stay shared. Three are allowed for because a
        // move within the group touches two places, the one it leaves and the one it reaches.
        EXPECT_GE(app->groups[0]->links.itemsSharedWith(before[0]->links), kLinks - 3 * kChunk)
            << c.name;
        // Also puts the library back for the next case, which counts on the full number of links.
        app->undo(std::nullopt);
        EXPECT_EQ(app->groups, before) << c.name << " was not undone";
    }
}

}  // namespace
}  // namespace vantarel::testing
