#include "app/app_delegate.h"
#include "board/message_members.h"
#include "dialogs/link_fields.h"
#include "dialogs/field_errors.h"
#include "library/text_rules.h"
#include "library/placement.h"

namespace vantarel {

// An edit sets only the fields changed in the dialog: the others keep what
// the library holds now, whoever changed it since. A group removed meanwhile
// is told in the dialog, which then offers to add it as a new one.
void AppDelegate::saveGroupFromDialog(const MessageBody& body) {
    auto title = stringMember(body, "title");
    auto headerColor = stringMember(body, "headerColor");
    auto bgColor = stringMember(body, "bgColor");
    auto icon = stringMember(body, "icon");
    if (!title || !headerColor || !bgColor || !icon) return;
    // Told in the dialog, which stays open.
    if (showFieldError(dialogWebView.get(), {{"title", *title, kMaxTitleCharacters}})) return;

    const int index = currentEditGroupId ? findGroupIndex(groups, *currentEditGroupId) : -1;
    const bool asNew = addAsNewAsked(body);
    if (currentEditGroupId && index < 0 && !asNew) {
        tellDialogTargetGone(*this, "This group was removed from the library while the dialog was open.",
                             "as a new group, without links");
        return;
    }
    Library before = groups;
    if (index >= 0 && !asNew) {
        LinkGroup& group = groups[index].edit();
        const LinkGroup shown = shownGroup.value_or(group);
        auto take = [](std::string& current, const std::string& was, const std::string& now) {
            if (now != was) current = now;
        };
        take(group.title, shown.title, *title);
        take(group.headerColor, shown.headerColor, *headerColor);
        take(group.bgColor, shown.bgColor, *bgColor);
        take(group.icon, shown.icon, *icon);
        boardFocus = {"", group.id};
    } else if (currentEditGroupId && shownGroup) {
        // Back where it was shown, at its size.
        groups.push_back(makeGroup(*title, shownGroup->x, shownGroup->y, shownGroup->w, shownGroup->h,
                                   *headerColor, *bgColor, *icon, false, {}));
        boardFocus = {"", groups.back()->id};
    } else {
        // In the free place nearest the board's top left corner.
        const Box at = freePlace(boxesOf(groups), {kGroupGap, kGroupGap, 180, 250}, visibleBoard());
        groups.push_back(
            makeGroup(*title, at.x, at.y, at.w, at.h, *headerColor, *bgColor, *icon, false, {}));
        boardFocus = {"", groups.back()->id};
    }
    currentEditGroupId.reset();
    closeDialog();
    commitChange(std::move(before), Redraw::Yes);
}

}  // namespace vantarel
