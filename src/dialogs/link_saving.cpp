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

void AppDelegate::saveFromDialog(const MessageBody& body) {
    auto fields = linkFieldsFrom(body);
    if (!fields || !currentGroupId) return;
    LinkGroup* group = findGroup(groups, *currentGroupId);
    if (currentLinkId) {
        if (QuickLink* link = group ? findLink(group->links, *currentLinkId) : nullptr) {
            link->title = fields->title;
            link->actionType = fields->actionType;
            link->payload = fields->payload;
            link->icon = fields->icon;
            link->color = fields->color;
        }
    } else if (group) {
        group->links.push_back(freshLinkFrom(*fields));
    }
    saveData();
    closeDialog();
    refreshWebView();
}

void AppDelegate::deleteFromDialog() {
    platform::AlertOptions alert;
    alert.messageText = "Delete this link?";
    alert.informativeText = "This cannot be undone.";
    alert.buttons = {"Delete", "Cancel"};
    if (platform_.modal.runAlert(alert) != 0) return;
    if (currentGroupId && currentLinkId) {
        if (LinkGroup* group = findGroup(groups, *currentGroupId)) {
            std::erase_if(group->links,
                          [&](const QuickLink& link) { return link.id == *currentLinkId; });
            saveData();
        }
    }
    closeDialog();
    refreshWebView();
}

void AppDelegate::duplicateFromDialog(const MessageBody& body) {
    if (!currentGroupId) return;
    auto fields = linkFieldsFrom(body);
    if (!fields) return;
    if (LinkGroup* group = findGroup(groups, *currentGroupId)) {
        group->links.push_back(freshLinkFrom(*fields));
        saveData();
    }
    closeDialog();
    refreshWebView();
}

}  // namespace vantarel
