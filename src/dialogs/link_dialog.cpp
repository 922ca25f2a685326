/*
 * Opens the link dialog for adding to a group or editing a link, and fills its page template. Each
 * opener first records the target ids and a copy of what is shown. The save, delete and duplicate
 * operations work from that record, since the link may have moved or vanished by then.
 */
#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {

// The Delete and Duplicate buttons of an edit dialog; the page acts on the
// action each names, so the markup carries no script.
inline constexpr const char* kEditButtons =
    "<button type='button' class='btn btn-delete' data-action='delete'>Delete</button>"
    "<button type='button' class='btn btn-duplicate' data-action='duplicate'>Duplicate</button>";

void AppDelegate::showAddDialog(const std::string& groupId) {
    currentGroupId = groupId;
    // saveFromDialog takes a missing link id to mean an addition; an id left from an earlier edit
    // would send the new values to that link.
    currentLinkId.reset();
    isEditMode = false;
    shownLink.reset();
    const LinkGroup* group = findGroup(std::as_const(groups), groupId);
    // If the group is removed while the dialog is open, this copy supplies the name, place and
    // colours of its replacement.
    shownGroup = group ? std::optional<LinkGroup>(*group) : std::nullopt;
    showLinkDialog(std::nullopt);
}

void AppDelegate::showEditDialog(const std::string& groupId, const std::string& linkId) {
    const LinkGroup* group = findGroup(std::as_const(groups), groupId);
    const QuickLink* link = group ? findLink(group->links, linkId) : nullptr;
    if (!link) return;
    currentGroupId = groupId;
    currentLinkId = linkId;
    // Set before showLinkDialog, which passes it on to decide whether the page gets the edit
    // buttons.
    isEditMode = true;
    shownLink = *link;
    shownGroup = *group;
    showLinkDialog(*link);
}

std::string AppDelegate::generateDialogHTML(const std::optional<QuickLink>& link,
                                            bool showDelete) const {
    std::string linkJson = "null";
    if (link) {
        if (auto json = encodeLink(*link, JsonStyle::Script)) linkJson = std::move(*json);
    }
    const std::string title = link ? "Edit Link" : "Add New Link";
    const std::string buttons = showDelete ? kEditButtons : "";
    return dialogPage(platform_.resources, "dialog",
                      {{"{{DIALOG_TITLE}}", title},
                       {"{{LINK_JSON}}", linkJson},
                       {"{{EDIT_BUTTONS}}", buttons}});
}

}  // namespace vantarel
