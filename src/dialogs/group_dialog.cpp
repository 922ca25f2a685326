/*
 * Opens the group dialog for a new or an existing group and fills its page template. Both openers
 * set currentEditGroupId and shownGroup before the page appears, because saveGroupFromDialog reads
 * them later to choose between adding and editing.
 */
#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {

// The four fields the group dialog edits, as one compact JSON object safe
// inside a <script> element.
static std::optional<std::string> groupDialogJson(const LinkGroup& group) {
    std::string out;
    const bool ok = JsonObjectWriter(out, JsonStyle::Script)
                        .string("title", group.title)
                        .string("headerColor", group.headerColor)
                        .string("bgColor", group.bgColor)
                        .string("icon", group.icon)
                        .close();
    if (!ok) return std::nullopt;
    return out;
}

void AppDelegate::showAddGroupDialog() {
    currentEditGroupId.reset();
    shownGroup.reset();
    showGroupDialog(std::nullopt);
}

void AppDelegate::showEditGroupDialog(const std::string& groupId) {
    const LinkGroup* group = findGroup(std::as_const(groups), groupId);
    // An unknown id returns before any state is touched, so a dialog already open keeps its own
    // target.
    if (!group) return;
    currentEditGroupId = groupId;
    // A copy, not a pointer: the save compares against these values after the library may have
    // changed.
    shownGroup = *group;
    showGroupDialog(*group);
}

std::string AppDelegate::generateGroupDialogHTML(const std::optional<LinkGroup>& group) const {
    const std::string title = group ? "Edit Group" : "Add New Group";
    std::string groupJson = "null";
    if (group) {
        if (auto json = groupDialogJson(*group)) groupJson = std::move(*json);
    }
    return dialogPage(platform_.resources, "group-dialog",
                      {{"{{DIALOG_TITLE}}", title},
                       {"{{GROUP_JSON}}", groupJson},
                       {"{{EDIT_BUTTONS}}", ""}});
}

}  // namespace vantarel
