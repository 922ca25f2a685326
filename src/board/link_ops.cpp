#include "board/link_ops.h"

#include <algorithm>
#include <utility>

#include "app/app_delegate.h"

namespace vantarel {

bool reorderLinks(std::vector<QuickLink>& links, const std::string& linkId, std::int64_t newIndex) {
    const int index = findLinkIndex(links, linkId);
    if (index < 0) return false;
    QuickLink link = std::move(links[static_cast<std::size_t>(index)]);
    links.erase(links.begin() + index);
    // A negative index would not be a position; it means "first".
    const auto remaining = static_cast<std::int64_t>(links.size());
    const auto position = std::clamp<std::int64_t>(newIndex, 0, remaining);
    links.insert(links.begin() + position, std::move(link));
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
        // `link` points into the buffer the undo copy keeps: not read past here.
        std::erase_if(group->links.edit(),
                      [&](const QuickLink& each) { return each.id == linkId; });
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
    auto& source = from->links.edit();
    QuickLink link = std::move(source[static_cast<std::size_t>(index)]);
    source.erase(source.begin() + index);
    to->links.push_back(std::move(link));
    commitChange(std::move(before), Redraw::No);
}

void AppDelegate::reorderLink(const std::string& groupId, const std::string& linkId,
                              std::int64_t newIndex) {
    const LinkGroup* seen = findGroup(std::as_const(groups), groupId);
    if (!seen || findLinkIndex(seen->links, linkId) < 0) return;
    Library before = groups;
    reorderLinks(findGroup(groups, groupId)->links.edit(), linkId, newIndex);
    commitChange(std::move(before), Redraw::No);
}

}  // namespace vantarel
