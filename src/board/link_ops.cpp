#include "board/link_ops.h"

#include <algorithm>
#include <utility>

#include "app/app_delegate.h"

namespace vantarel {

bool reorderLinks(SharedLinks& links, const std::string& linkId, std::int64_t newIndex) {
    const int index = findLinkIndex(links, linkId);
    if (index < 0) return false;
    QuickLink link = std::as_const(links)[static_cast<std::size_t>(index)];
    links.erase(static_cast<std::size_t>(index));
    // A negative index would not be a position; it means "first".
    const auto remaining = static_cast<std::int64_t>(links.size());
    const auto position = std::clamp<std::int64_t>(newIndex, 0, remaining);
    links.insert(static_cast<std::size_t>(position), std::move(link));
    return true;
}

void AppDelegate::deleteLinkDirect(const std::string& groupId, const std::string& linkId) {
    // The undo copy first: the lookup then gives the group a record of its own.
    Library before = groups;
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    const QuickLink* link = findLink(group->links, linkId);
    std::optional<Notice> notice;
    if (link) {
        notice = Notice{Notice::Kind::Info, "Deleted \u201C" + link->title + "\u201D", ""};
        // `link` points into the chunk the undo copy keeps: not read past here.
        // Only the link found goes, even if another one had the same id.
        removeLink(group->links, linkId);
    }
    commitChange(std::move(before), Redraw::No, std::move(notice));
}

void AppDelegate::moveLink(const std::string& linkId, const std::string& fromGroupId,
                           const std::string& toGroupId) {
    // Every lookup happens before anything is removed, so a missing target
    // never loses the link.
    const LinkGroup* seenFrom = findGroup(std::as_const(groups), fromGroupId);
    if (!seenFrom || !findGroup(std::as_const(groups), toGroupId)) return;
    const int index = findLinkIndex(seenFrom->links, linkId);
    if (index < 0) return;
    Library before = groups;
    // Looked up again for changing: each of the two gets a record of its own.
    LinkGroup* from = findGroup(groups, fromGroupId);
    LinkGroup* to = findGroup(groups, toGroupId);
    QuickLink link = std::as_const(from->links)[static_cast<std::size_t>(index)];
    from->links.erase(static_cast<std::size_t>(index));
    to->links.push_back(std::move(link));
    commitChange(std::move(before), Redraw::No);
}

void AppDelegate::reorderLink(const std::string& groupId, const std::string& linkId,
                              std::int64_t newIndex) {
    const LinkGroup* seen = findGroup(std::as_const(groups), groupId);
    if (!seen || findLinkIndex(seen->links, linkId) < 0) return;
    Library before = groups;
    reorderLinks(findGroup(groups, groupId)->links, linkId, newIndex);
    commitChange(std::move(before), Redraw::No);
}

}  // namespace vantarel
