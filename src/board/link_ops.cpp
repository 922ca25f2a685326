#include "board/link_ops.h"

#include <algorithm>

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
    const int index = findGroupIndex(groups, groupId);
    if (index < 0) return;
    std::erase_if(groups[static_cast<std::size_t>(index)].links,
                  [&](const QuickLink& link) { return link.id == linkId; });
    saveData();
}

void AppDelegate::moveLink(const std::string& linkId, const std::string& fromGroupId,
                           const std::string& toGroupId) {
    // Every lookup happens before anything is removed, so a missing target
    // never loses the link.
    const int from = findGroupIndex(groups, fromGroupId);
    if (from < 0) return;
    const int to = findGroupIndex(groups, toGroupId);
    if (to < 0) return;
    auto& source = groups[static_cast<std::size_t>(from)].links;
    const int index = findLinkIndex(source, linkId);
    if (index < 0) return;
    QuickLink link = std::move(source[static_cast<std::size_t>(index)]);
    source.erase(source.begin() + index);
    groups[static_cast<std::size_t>(to)].links.push_back(std::move(link));
    saveData();
}

void AppDelegate::reorderLink(const std::string& groupId, const std::string& linkId,
                              std::int64_t newIndex) {
    const int index = findGroupIndex(groups, groupId);
    if (index < 0) return;
    if (!reorderLinks(groups[static_cast<std::size_t>(index)].links, linkId, newIndex)) return;
    saveData();
}

}  // namespace vantarel
