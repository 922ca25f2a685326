/*
 * Adds bookmark folders to the board as groups of links and words the result for the user. Links
 * for a title already on the board go straight into that group, while new groups collect in a
 * separate library. Once complete, those are given heights, arranged in columns, moved as a block
 * to their place and only then appended. The counts gathered on the way feed the two summary
 * texts.
 */
#include "library/bookmark_import.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

namespace vantarel {
namespace {

// Used both as the width of new groups and for the column step in arrange, so neighbouring columns
// stay a gap apart.
constexpr std::int64_t kGroupWidth = 220;
// As the board draws a group: its header, a row a link, a little room below.
constexpr std::int64_t kHeaderHeight = 48;
constexpr std::int64_t kRowHeight = 32;
constexpr std::int64_t kMinHeight = 120;
constexpr std::int64_t kMaxHeight = 480;

std::string counted(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// One link gives 48 + 32 + 16 = 96, raised to 120; three give 160; from 13 links on the height
// stays at 480. The row count is capped before the multiplication, so a huge folder cannot
// overflow it.
std::int64_t heightFor(std::size_t links) {
    const auto rows = static_cast<std::int64_t>(std::min<std::size_t>(links, 1000));
    return std::clamp(kHeaderHeight + rows * kRowHeight + 16, kMinHeight, kMaxHeight);
}

// Columns across the view, each group under the shortest column so far.
void arrange(Library& incoming, Box view) {
    // A view too narrow for one column still gets one, which also keeps bottoms from being empty
    // for min_element below. Among equally short columns the leftmost wins.
    const std::int64_t columns = std::max<std::int64_t>(1, (view.w - kGroupGap) / (kGroupWidth + kGroupGap));
    std::vector<std::int64_t> bottoms(static_cast<std::size_t>(columns), view.y + kGroupGap);
    for (auto& shared : incoming) {
        LinkGroup& group = shared.edit();
        const auto column = static_cast<std::size_t>(
            std::min_element(bottoms.begin(), bottoms.end()) - bottoms.begin());
        group.x = view.x + kGroupGap + static_cast<std::int64_t>(column) * (kGroupWidth + kGroupGap);
        group.y = bottoms[column];
        bottoms[column] += group.h + kGroupGap;
    }
}

}  // namespace

BookmarkCounts addBookmarks(Library& library, const Bookmarks& bookmarks, Box view) {
    BookmarkCounts counts;
    counts.skipped = bookmarks.skipped;
    std::unordered_set<std::string> addresses;
    std::map<std::string, std::size_t> byTitle;  // the first group of each title
    for (std::size_t i = 0; i < library.size(); ++i) {
        // emplace keeps the entry already there, so of several groups with one title the first
        // receives the links. The stored positions stay good because library does not grow until
        // the end.
        byTitle.emplace(library[i]->title, i);
        for (const QuickLink& link : library[i]->links) addresses.insert(link.payload);
    }
    Library incoming;
    std::map<std::string, std::size_t> incomingByTitle;
    std::set<std::size_t> touched;
    for (const BookmarkFolder& folder : bookmarks.folders) {
        std::vector<QuickLink> links;
        for (const Bookmark& bookmark : folder.bookmarks) {
            // The insert both tests and records, so an address repeated within the import is left
            // out as well. Addresses are compared as exact text.
            if (!addresses.insert(bookmark.address).second) {
                ++counts.alreadyThere;
                continue;
            }
            links.push_back(makeLink(bookmark.title, "", "#3b82f6", "Chrome", bookmark.address));
        }
        // A folder whose bookmarks are all on the board already must not create an empty group.
        if (links.empty()) continue;
        counts.links += links.size();
        SharedLinks* into = nullptr;
        if (const auto there = byTitle.find(folder.title); there != byTitle.end()) {
            into = &library[there->second].edit().links;
            // Two folders with the same title fill one group, which is counted once.
            if (touched.insert(there->second).second) ++counts.groups;
        } else if (const auto made = incomingByTitle.find(folder.title); made != incomingByTitle.end()) {
            into = &incoming[made->second].edit().links;
        } else {
            incomingByTitle.emplace(folder.title, incoming.size());
            incoming.emplace_back(makeGroup(folder.title, 0, 0, kGroupWidth));
            into = &incoming.back().edit().links;
            ++counts.groups;
        }
        for (QuickLink& link : links) into->push_back(std::move(link));
    }
    // Heights need the final link counts, and arrange needs the heights to stack groups. Groups
    // already on the board keep theirs, even when they gained links.
    for (auto& shared : incoming) shared.edit().h = heightFor(shared->links.size());
    arrange(incoming, view);
    // Runs before the new groups are appended, so library holds only the earlier ones.
    placeBlock(library, incoming, view);
    for (auto& shared : incoming) library.push_back(std::move(shared));
    return counts;
}

// When every bookmark was a duplicate this still reads sensibly: "Imported 0 links in 0 groups, 14
// already there".
std::string bookmarkSummary(const BookmarkCounts& counts) {
    std::string text = "Imported " + counted(counts.links, "link") + " in " + counted(counts.groups, "group");
    if (counts.alreadyThere) text += ", " + std::to_string(counts.alreadyThere) + " already there";
    return text;
}

std::string bookmarkSummaryDetail(const BookmarkCounts& counts) {
    if (!counts.skipped) return "";
    return std::to_string(counts.skipped) + (counts.skipped == 1 ? " entry was" : " entries were") +
               " left out: only web (http, https, ftp) and file addresses become links.";
}

}  // namespace vantarel
