#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {

// The four fields the group dialog edits, as one compact JSON object safe
// inside a <script> element.
static std::optional<std::string> groupDialogJson(const LinkGroup& group) {
    std::string out = "{\"title\":";
    bool ok = appendJsonString(out, group.title, JsonStyle::Script);
    out += ",\"headerColor\":";
    ok = ok && appendJsonString(out, group.headerColor, JsonStyle::Script);
    out += ",\"bgColor\":";
    ok = ok && appendJsonString(out, group.bgColor, JsonStyle::Script);
    out += ",\"icon\":";
    ok = ok && appendJsonString(out, group.icon, JsonStyle::Script);
    out += "}";
    if (!ok) return std::nullopt;
    return out;
}

void AppDelegate::showAddGroupDialog() {
    currentEditGroupId.reset();
    showGroupDialog(std::nullopt);
}

void AppDelegate::showEditGroupDialog(const std::string& groupId) {
    const int index = findGroupIndex(groups, groupId);
    if (index < 0) return;
    currentEditGroupId = groupId;
    const LinkGroup group = groups[static_cast<std::size_t>(index)];
    showGroupDialog(group);
}

std::string AppDelegate::generateGroupDialogHTML(const std::optional<LinkGroup>& group) const {
    const std::string title = group ? "Edit Group" : "Add New Group";
    std::string groupJson = "null";
    if (group) {
        if (auto json = groupDialogJson(*group)) groupJson = std::move(*json);
    }
    auto text = readTemplate(platform_.resources, "group-dialog", "html");
    if (!text) return missingTemplatePage("group-dialog.html");
    // The CSS both dialogs share; without it the dialog still works, unstyled.
    const std::string style =
        readTemplate(platform_.resources, "dialog-common", "css").value_or("");
    return fillTemplate(*text, {{"{{DIALOG_STYLE}}", style},
                                {"{{DIALOG_TITLE}}", title},
                                {"{{GROUP_JSON}}", groupJson},
                                {"{{EDIT_BUTTONS}}", ""}});
}

}  // namespace vantarel
