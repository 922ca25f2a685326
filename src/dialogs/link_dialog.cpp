#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {

// The Delete and Duplicate buttons of an edit dialog; the page defines the functions.
inline constexpr const char* kEditButtons =
    "<button class='btn btn-delete' onclick='deleteLink()'>Delete</button>"
    "<button class='btn btn-duplicate' onclick='duplicateLink()'>Duplicate</button>";

void AppDelegate::showAddDialog(const std::string& groupId) {
    currentGroupId = groupId;
    currentLinkId.reset();
    isEditMode = false;
    showLinkDialog(std::nullopt);
}

void AppDelegate::showEditDialog(const std::string& groupId, const std::string& linkId) {
    const int groupIndex = findGroupIndex(groups, groupId);
    if (groupIndex < 0) return;
    const auto& links = groups[static_cast<std::size_t>(groupIndex)].links;
    const int linkIndex = findLinkIndex(links, linkId);
    if (linkIndex < 0) return;
    currentGroupId = groupId;
    currentLinkId = linkId;
    isEditMode = true;
    const QuickLink link = links[static_cast<std::size_t>(linkIndex)];
    showLinkDialog(link);
}

std::string AppDelegate::generateDialogHTML(const std::optional<QuickLink>& link,
                                            bool showDelete) const {
    std::string linkJson = "null";
    if (link) {
        if (auto json = encodeLink(*link, JsonStyle::Script)) linkJson = std::move(*json);
    }
    const std::string title = link ? "Edit Link" : "Add New Link";
    const std::string buttons = showDelete ? kEditButtons : "";
    auto text = readTemplate(platform_.resources, "dialog", "html");
    if (!text) return missingTemplatePage("dialog.html");
    // The CSS both dialogs share; without it the dialog still works, unstyled.
    const std::string style =
        readTemplate(platform_.resources, "dialog-common", "css").value_or("");
    return fillTemplate(*text, {{"{{DIALOG_STYLE}}", style},
                                {"{{DIALOG_TITLE}}", title},
                                {"{{LINK_JSON}}", linkJson},
                                {"{{EDIT_BUTTONS}}", buttons}});
}

}  // namespace vantarel
