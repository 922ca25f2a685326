/*
 * Adds the links of one drop as a single change, either into an existing group or into a new one
 * made for them. Both ways leave `groupId` naming the group that holds them, so focus and commit
 * are shared, and commitChange gets the library as it was before.
 */
#include <algorithm>
#include <utility>

#include "app/app_delegate.h"
#include "board/drop_handler.h"
#include "library/placement.h"

namespace vantarel {

void AppDelegate::addDroppedLinks(const DropPlace& place, std::vector<QuickLink> links) {
    if (links.empty()) return;
    Library before = groups;
    // The id and the notice's text are taken before the links are moved away.
    const std::string firstId = links.front().id;
    std::string groupId = place.groupId;
    const std::string what = links.size() == 1 ? "\u201C" + links.front().title + "\u201D"
                                               : std::to_string(links.size()) + " links";
    if (!groupId.empty()) {
        LinkGroup* group = findGroup(groups, groupId);
        // Gone while the drop was read: nothing to add to.
        if (!group) return;
        const auto count = static_cast<std::int64_t>(group->links.size());
        // The group may have changed since the drop: in a list of 3, index 9 becomes 3, which
        // appends. Stepping `at` keeps the links in order.
        auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(place.index, 0, count));
        for (auto& link : links) group->links.insert(at++, std::move(link));
    } else {
        // Where it was dropped, or the free place nearest to it.
        Box view = visibleBoard();
        // Centres the view on the drop: 800 wide and dropped at 1000, it starts at 600; dropped at
        // 100, at 0.
        view.x = std::max<std::int64_t>(0, place.x - view.w / 2);
        view.y = std::max<std::int64_t>(0, place.y - view.h / 2);
        const Box wanted{std::max<std::int64_t>(0, place.x), std::max<std::int64_t>(0, place.y), 180, 250};
        const Box at = freePlace(boxesOf(groups), wanted, view);
        groups.push_back(makeGroup("New Group", at.x, at.y, at.w, at.h, "#1a202c", "#2d3748", "", false,
                                   std::move(links)));
        groupId = groups.back()->id;
    }
    boardFocus = {firstId, groupId};
    commitChange(std::move(before), Redraw::Yes, Notice{Notice::Kind::Info, "Added " + what, ""});
}

}  // namespace vantarel
