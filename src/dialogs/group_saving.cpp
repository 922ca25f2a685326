#include "app/app_delegate.h"
#include "board/message_members.h"
#include "dialogs/field_errors.h"
#include "library/saturating.h"
#include "library/text_rules.h"

namespace vantarel {

void AppDelegate::saveGroupFromDialog(const MessageBody& body) {
    auto title = stringMember(body, "title");
    auto headerColor = stringMember(body, "headerColor");
    auto bgColor = stringMember(body, "bgColor");
    auto icon = stringMember(body, "icon");
    if (!title || !headerColor || !bgColor || !icon) return;
    // Told in the dialog, which stays open.
    if (showFieldError(dialogWebView.get(), {{"title", *title, kMaxTitleCharacters}})) return;

    Library before = groups;
    if (LinkGroup* group = currentEditGroupId ? findGroup(groups, *currentEditGroupId) : nullptr) {
        group->title = *title;
        group->headerColor = *headerColor;
        group->bgColor = *bgColor;
        group->icon = *icon;
    } else {
        // Each new group lands 30 pixels further along the diagonal.
        const auto offset = saturatingAdd(50, 30 * static_cast<std::int64_t>(groups.size()));
        groups.push_back(
            makeGroup(*title, offset, offset, 180, 250, *headerColor, *bgColor, *icon, false, {}));
    }
    currentEditGroupId.reset();
    closeDialog();
    commitChange(std::move(before), Redraw::Yes);
}

}  // namespace vantarel
