#include "board/message_members.h"
#include "dialogs/field_errors.h"
#include "dialogs/link_fields.h"
#include "library/text_rules.h"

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

// Where the link with `linkId` is now (it may have moved to another group
// since the dialog opened); -1 when it is gone.
static int groupHolding(const Library& groups, const std::string& linkId) {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (findLink(groups[i]->links, linkId)) return static_cast<int>(i);
    return -1;
}

// The dialog's group gone, a link added from it goes to a new group made like
// the one it was opened in.
static LinkGroup groupLike(const std::optional<LinkGroup>& shown) {
    if (!shown) return makeGroup("Links", 50, 50);
    return makeGroup(shown->title, shown->x, shown->y, shown->w, shown->h, shown->headerColor,
                     shown->bgColor, shown->icon, false, {});
}

static std::string shownGroupName(const std::optional<LinkGroup>& shown) {
    return quotedName(shown ? shown->title : "Links");
}

void AppDelegate::addLinkFromDialog(int index, const QuickLink& fields) {
    Library before = groups;
    if (index < 0) {
        groups.push_back(groupLike(shownGroup));
        index = static_cast<int>(groups.size()) - 1;
    }
    groups[index].edit().links.push_back(freshLinkFrom(fields));
    boardFocus = {groups[index]->links.back().id, groups[index]->id};
    closeDialog();
    commitChange(std::move(before), Redraw::Yes);
}

void AppDelegate::linkDialogTargetGone(bool linkGone) {
    const LinkGroup* opened =
        currentGroupId ? findGroup(std::as_const(groups), *currentGroupId) : nullptr;
    const std::string where = opened ? "to " + quotedName(opened->title)
                                     : "in a new group " + shownGroupName(shownGroup);
    tellDialogTargetGone(
        *this,
        linkGone ? "This link was removed from the library while the dialog was open."
                 : "The group " + shownGroupName(shownGroup) +
                       " was removed from the library while the dialog was open.",
        where);
}

// A title or payload too long to keep is told in the dialog, which stays open.
static bool refusedInDialog(platform::WebView* dialog, const QuickLink& fields) {
    return showFieldError(dialog, {{"title", fields.title, kMaxTitleCharacters},
                                   {"payload", fields.payload, kMaxPayloadCharacters}});
}

// Every field is stored exactly as posted: a payload may hold leading blanks,
// line breaks or anything else its command needs. An edit sets only the
// fields changed in the dialog: the others keep what the library holds now,
// whoever changed it since.
void AppDelegate::saveFromDialog(const MessageBody& body) {
    auto fields = linkFieldsFrom(body);
    if (!fields || !currentGroupId || refusedInDialog(dialogWebView.get(), *fields)) return;
    const int opened = findGroupIndex(groups, *currentGroupId);
    if (addAsNewAsked(body)) return addLinkFromDialog(opened, *fields);
    if (!currentLinkId) {
        if (opened < 0) return linkDialogTargetGone(false);
        return addLinkFromDialog(opened, *fields);
    }
    const int holder = groupHolding(groups, *currentLinkId);
    if (holder < 0) return linkDialogTargetGone(true);
    Library before = groups;
    // Only the group holding the link stops sharing its links with the undo copy.
    QuickLink& link = *findLinkToEdit(groups[holder].edit().links, *currentLinkId);
    applyChangedFields(link, shownLink.value_or(link), *fields);
    boardFocus = {*currentLinkId, groups[holder]->id};
    closeDialog();
    commitChange(std::move(before), Redraw::Yes);
}

void AppDelegate::deleteFromDialog() {
    // The target is fixed before the question: nothing that arrives while it
    // is up can turn it into another link.
    const std::optional<std::string> linkId = currentLinkId;
    std::optional<std::string> title;
    // Where the link is now: it may have moved to another group meanwhile.
    if (const int at = linkId ? groupHolding(groups, *linkId) : -1; at >= 0)
        title = quotedName(findLink(groups[at]->links, *linkId)->title);
    platform::AlertOptions alert;
    alert.messageText = "Delete this link?";
    alert.informativeText = title ? *title + " will be deleted." : "This link will be deleted.";
    alert.buttons = {"Delete", "Cancel"};
    if (runAlert(alert) != 0) return;
    const int holder = linkId ? groupHolding(groups, *linkId) : -1;
    if (holder < 0) {
        closeDialog();
        refreshWebView();
        if (linkId) tellUser({Notice::Kind::Info, "The link was already gone from the library", ""});
        return;
    }
    Library before = groups;
    // Looked up after the undo copy, so the change reaches this copy only.
    const bool removed = removeLink(groups[holder].edit().links, *linkId);
    std::optional<Notice> notice;
    if (removed) notice = Notice{Notice::Kind::Info, "Deleted " + title.value_or("the link"), ""};
    closeDialog();
    commitChange(std::move(before), Redraw::Yes, std::move(notice));
}

// The copy goes next to the link, wherever it is now.
void AppDelegate::duplicateFromDialog(const MessageBody& body) {
    if (!currentGroupId) return;
    auto fields = linkFieldsFrom(body);
    if (!fields || refusedInDialog(dialogWebView.get(), *fields)) return;
    int target = currentLinkId ? groupHolding(groups, *currentLinkId) : -1;
    if (target < 0) target = findGroupIndex(groups, *currentGroupId);
    if (target < 0) return linkDialogTargetGone(static_cast<bool>(currentLinkId));
    addLinkFromDialog(target, *fields);
}

}  // namespace vantarel
