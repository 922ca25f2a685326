#include <algorithm>

#include "app/app_delegate.h"
#include "board/group_ops.h"

namespace vantarel {

void AppDelegate::moveGroup(const std::string& groupId, std::int64_t x, std::int64_t y) {
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->x = x;
    group->y = y;
    saveData();  // the page already shows the move
}

void AppDelegate::resizeGroup(const std::string& groupId, std::int64_t w, std::int64_t h) {
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->w = w;
    group->h = h;
    saveData();
}

void AppDelegate::toggleCollapse(const std::string& groupId) {
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->collapsed = !group->collapsed;
    saveData();
    refreshWebView();
}

LinkGroup cloneOf(const LinkGroup& source) {
    std::vector<QuickLink> links;
    links.reserve(source.links.size());
    for (const auto& link : source.links)
        links.push_back(makeLink(link.title, link.icon, link.color, link.actionType, link.payload));
    return makeGroup(source.title + " (copy)", source.x + 30, source.y + 30, source.w, source.h,
                     source.headerColor, source.bgColor, source.icon, false, std::move(links));
}

void AppDelegate::cloneGroup(const std::string& groupId) {
    const LinkGroup* source = findGroup(groups, groupId);
    if (!source) return;
    // Made before the push, which may move the source.
    LinkGroup copy = cloneOf(*source);
    groups.push_back(std::move(copy));
    saveData();
    refreshWebView();
}

void AppDelegate::deleteGroup(const std::string& groupId) {
    platform::AlertOptions alert;
    alert.messageText = "Delete this group?";
    alert.informativeText = "All links in this group will be deleted.";
    alert.buttons = {"Delete", "Cancel"};
    if (platform_.modal.runAlert(alert) != 0) return;
    // The library as it is now, after the modal wait.
    std::erase_if(groups, [&](const LinkGroup& group) { return group.id == groupId; });
    saveData();
    refreshWebView();
}

}  // namespace vantarel
