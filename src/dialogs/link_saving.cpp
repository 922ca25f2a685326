#include "board/message_members.h"
#include "dialogs/link_fields.h"

namespace vantarel {

std::optional<QuickLink> linkFieldsFrom(const MessageBody& body) {
    auto title = stringMember(body, "title");
    auto actionType = stringMember(body, "actionType");
    auto payload = stringMember(body, "payload");
    auto icon = stringMember(body, "icon");
    auto color = stringMember(body, "color");
    if (!title || !actionType || !payload || !icon || !color) return std::nullopt;
    return QuickLink{"", *title, *icon, *color, *actionType, *payload};
}

// A new record (fresh identifier) carrying the dialog's values.
static QuickLink freshLinkFrom(const QuickLink& fields) {
    return makeLink(fields.title, fields.icon, fields.color, fields.actionType, fields.payload);
}

// Every field is stored exactly as posted: a payload may hold leading blanks,
// line breaks or anything else its command needs.
void AppDelegate::saveFromDialog(const MessageBody& body) {
    auto fields = linkFieldsFrom(body);
    if (!fields || !currentGroupId) return;
    Library before = groups;
    LinkGroup* group = findGroup(groups, *currentGroupId);
    if (currentLinkId) {
        // Only the group holding the link stops sharing its links with the undo copy.
        const bool found = group && findLink(group->links, *currentLinkId);
        if (QuickLink* link = found ? findLink(group->links.edit(), *currentLinkId) : nullptr) {
            link->title = fields->title;
            link->actionType = fields->actionType;
            link->payload = fields->payload;
            link->icon = fields->icon;
            link->color = fields->color;
            boardFocus = {*currentLinkId, *currentGroupId};
        }
    } else if (group) {
        group->links.push_back(freshLinkFrom(*fields));
        boardFocus = {group->links.back().id, group->id};
    }
    closeDialog();
    commitChange(std::move(before), Redraw::Yes);
}

void AppDelegate::deleteFromDialog() {
    // The target is fixed before the question: nothing that arrives while it
    // is up can turn it into another link.
    const std::optional<std::string> groupId = currentGroupId;
    const std::optional<std::string> linkId = currentLinkId;
    std::optional<std::string> title;
    if (const LinkGroup* group =
            groupId && linkId ? findGroup(std::as_const(groups), *groupId) : nullptr) {
        if (const QuickLink* link = findLink(group->links, *linkId))
            title = "\u201C" + link->title + "\u201D";
    }
    platform::AlertOptions alert;
    alert.messageText = "Delete this link?";
    alert.informativeText = title ? *title + " will be deleted." : "This link will be deleted.";
    alert.buttons = {"Delete", "Cancel"};
    if (runAlert(alert) != 0) return;
    if (!groupId || !linkId || !findGroup(std::as_const(groups), *groupId)) {
        closeDialog();
        refreshWebView();
        return;
    }
    Library before = groups;
    // Looked up after the undo copy, so the change reaches this copy only.
    LinkGroup* group = findGroup(groups, *groupId);
    const auto removed =
        std::erase_if(group->links.edit(),
                      [&](const QuickLink& link) { return link.id == *linkId; });
    std::optional<Notice> notice;
    if (removed) notice = Notice{Notice::Kind::Info, "Deleted " + title.value_or("the link"), ""};
    closeDialog();
    commitChange(std::move(before), Redraw::Yes, std::move(notice));
}

void AppDelegate::duplicateFromDialog(const MessageBody& body) {
    if (!currentGroupId) return;
    auto fields = linkFieldsFrom(body);
    if (!fields) return;
    Library before = groups;
    LinkGroup* group = findGroup(groups, *currentGroupId);
    if (group) {
        group->links.push_back(freshLinkFrom(*fields));
        boardFocus = {group->links.back().id, group->id};
    }
    closeDialog();
    if (group) commitChange(std::move(before), Redraw::Yes);
    else refreshWebView();
}

}  // namespace vantarel
