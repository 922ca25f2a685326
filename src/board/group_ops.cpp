#include <algorithm>
#include <utility>

#include "app/app_delegate.h"
#include "board/group_ops.h"
#include "library/placement.h"

namespace vantarel {

void AppDelegate::moveGroup(const std::string& groupId, std::int64_t x, std::int64_t y) {
    // The undo copy first: the lookup then gives the group a record of its own.
    Library before = groups;
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->x = x;
    group->y = y;
    commitChange(std::move(before), Redraw::No);  // the page already shows the move
}

void AppDelegate::resizeGroup(const std::string& groupId, std::int64_t w, std::int64_t h) {
    Library before = groups;
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->w = w;
    group->h = h;
    commitChange(std::move(before), Redraw::No);
}

void AppDelegate::toggleCollapse(const std::string& groupId) {
    Library before = groups;
    LinkGroup* group = findGroup(groups, groupId);
    if (!group) return;
    group->collapsed = !group->collapsed;
    commitChange(std::move(before), Redraw::Yes);
}

LinkGroup cloneOf(const LinkGroup& source) {
    std::vector<QuickLink> links;
    links.reserve(source.links.size());
    for (const auto& link : source.links)
        links.push_back(makeLink(link.title, link.icon, link.color, link.actionType, link.payload));
    return makeGroup(source.title + " (copy)", source.x, source.y, source.w, source.h,
                     source.headerColor, source.bgColor, source.icon, false, std::move(links));
}

void AppDelegate::cloneGroup(const std::string& groupId) {
    const LinkGroup* source = findGroup(std::as_const(groups), groupId);
    if (!source) return;
    LinkGroup copy = cloneOf(*source);
    // Next to the source, in the free place nearest it.
    const Box from = boxOf(*source), size = boxOf(copy);
    const Box at = freePlace(boxesOf(groups), {from.x, from.y, size.w, size.h}, visibleBoard());
    copy.x = at.x;
    copy.y = at.y;
    Library before = groups;
    boardFocus = {"", copy.id};
    groups.push_back(std::move(copy));
    commitChange(std::move(before), Redraw::Yes);
}

void AppDelegate::deleteGroup(const std::string& groupId) {
    // Named before the question; whatever arrives while it is up waits for it.
    const LinkGroup* group = findGroup(std::as_const(groups), groupId);
    const std::string title = group ? "\u201C" + group->title + "\u201D" : "this group";
    platform::AlertOptions alert;
    alert.messageText = "Delete this group?";
    alert.informativeText = "All links in " + title + " will be deleted.";
    alert.buttons = {"Delete", "Cancel"};
    if (runAlert(alert) != 0) return;
    Library before = groups;
    // Only the group the question named goes, even if another had the same id.
    const int index = findGroupIndex(groups, groupId);
    std::optional<Notice> notice;
    if (index >= 0) {
        groups.erase(groups.begin() + index);
        notice = Notice{Notice::Kind::Info, "Deleted the group " + title, ""};
    }
    commitChange(std::move(before), Redraw::Yes, std::move(notice));
}

}  // namespace vantarel
