// The bookmark readers: the input is a file Import is given (a bookmark file,
// a Chromium-family Bookmarks file or a Firefox database). What they give must
// be records the library may hold; added to the board it must leave what was
// there, add no address twice and come back out with one Undo.
#include <set>

#include "library/bookmark_import.h"
#include "library/bookmarks.h"
#include "library/json_form.h"
#include "library/text_rules.h"
#include "session.h"

// Works in two stages: the records are checked as the reader gives them, then added to a fresh
// board. Input that cannot be read returns before a session is built.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantarel;
    const std::string_view bytes = fuzzing::asText(data, size);
    std::string problem;
    const auto read = readBookmarks(bytes, "", problem);
    if (!read) {
        // A reason may be given only when the format was recognised; a file of no known format
        // must leave `problem` empty.
        fuzzing::require(problem.empty() || bookmarkFormatOf(bytes).has_value(),
                         "a reason given for a file that is no bookmark file");
        return 0;
    }
    for (const auto& folder : read->folders) {
        fuzzing::require(!folder.bookmarks.empty(), "an empty folder given");
        fuzzing::require(!folder.title.empty() && isValidUtf8(folder.title) &&
                             textFault(folder.title, kMaxTitleCharacters) == TextFault::None,
                         "a folder title no group may hold", folder.title);
        for (const auto& bookmark : folder.bookmarks) {
            fuzzing::require(!bookmark.title.empty() && isValidUtf8(bookmark.title) &&
                                 textFault(bookmark.title, kMaxTitleCharacters) == TextFault::None,
                             "a bookmark title no link may hold", bookmark.title);
            // Unlike a title, an address is not required to be non-empty here.
            fuzzing::require(isValidUtf8(bookmark.address) &&
                                 textFault(bookmark.address, kMaxPayloadCharacters) == TextFault::None,
                             "an address no link may hold", bookmark.address);
        }
    }

    fuzzing::Session session;
    // A copy, kept for the comparison after Undo; `after` below is a reference to the live groups.
    const Library before = session.app->groups;
    session.app->addBookmarksToBoard(*read);
    session.settle();
    const Library& after = session.app->groups;
    fuzzing::require(after.size() >= before.size(), "groups were removed");
    std::set<std::string> addresses;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const LinkGroup& group = after[i];
        for (std::size_t k = 0; k < group.links.size(); ++k) {
            const QuickLink& link = group.links[k];
            // Old links are known by position, so new ones must come behind them: with 4 links in
            // a group before, k = 0 to 3 must be equal and k = 4 is new.
            const bool old = i < before.size() && k < before[i]->links.size();
            if (old) {
                fuzzing::require(link == before[i]->links[k], "a link that was there changed");
                continue;
            }
            fuzzing::require(link.actionType == "Chrome" && link.icon.empty(), "a bookmark made another link");
            // One set serves all groups, so the same address added to two different groups fails
            // too.
            fuzzing::require(addresses.insert(link.payload).second, "an address added twice", link.payload);
        }
    }
    // Checked before Undo, while the imported links are still on the board.
    session.checkInvariants();
    session.app->undo();
    session.settle();
    // Compares the whole library after a single Undo, so the import has to be one undo step.
    fuzzing::require(session.app->groups == before, "Undo did not take the import back");
    return 0;
}
