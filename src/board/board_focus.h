#pragma once
#include <string>

namespace vantarel {

// Where the keys go on the board: a link (linkId, with the group holding
// it), a group's header (groupId alone), or the find box (both empty).
struct BoardFocus {
    std::string linkId;
    std::string groupId;
    bool operator==(const BoardFocus&) const = default;
};

// The board page's call that puts the focus there; a page that lost the
// link falls back to its group, then to the find box.
std::string focusScript(const BoardFocus& focus);

}  // namespace vantarel
