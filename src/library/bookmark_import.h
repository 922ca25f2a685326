#pragma once
#include <cstddef>
#include <string>

#include "library/bookmarks.h"
#include "library/placement.h"
#include "library/records.h"

namespace vantarel {

// What adding bookmarks to the board did.
struct BookmarkCounts {
    std::size_t links = 0;         // links added
    std::size_t groups = 0;        // groups that got them, new or already there
    std::size_t alreadyThere = 0;  // bookmarks whose address the board (or an earlier one) had
    std::size_t skipped = 0;       // entries no link can be made of
};

// Adds the bookmarks to `library`, never removing or changing what is there
// but for links added at the end of a group: each folder's bookmarks go to
// the group of the same title, or to a new one. A bookmark whose address a
// link on the board already opens is left out. Links open their address in
// the user's browser ("Chrome") and have no icon of their own. New groups go,
// arranged in columns as one block, to free space (placeBlock).
BookmarkCounts addBookmarks(Library& library, const Bookmarks& bookmarks, Box view = kDefaultView);

// "Imported 212 links in 9 groups, 14 already there".
std::string bookmarkSummary(const BookmarkCounts& counts);
// What else the user should know ("3 entries were skipped..."), or nothing.
std::string bookmarkSummaryDetail(const BookmarkCounts& counts);

}  // namespace vantarel
