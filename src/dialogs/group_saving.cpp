#include "app/app_delegate.h"
#include "board/message_members.h"
#include "library/placement.h"

namespace vantarel {

void AppDelegate::saveGroupFromDialog(const MessageBody& body) {
    auto title = stringMember(body, "title");
    auto headerColor = stringMember(body, "headerColor");
    auto bgColor = stringMember(body, "bgColor");
    auto icon = stringMember(body, "icon");
    if (!title || !headerColor || !bgColor || !icon) return;

    Library before = groups;
    if (LinkGroup* group = currentEditGroupId ? findGroup(groups, *currentEditGroupId) : nullptr) {
        group->title = *title;
        group->headerColor = *headerColor;
        group->bgColor = *bgColor;
        group->icon = *icon;
        boardFocus = {"", group->id};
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
