#include "board/board_focus.h"

#include "app/app_delegate.h"
#include "board/notice.h"

namespace vantarel {

std::string focusScript(const BoardFocus& focus) {
    const nlohmann::json where = {{"linkId", focus.linkId}, {"groupId", focus.groupId}};
    return "window.restoreFocus && restoreFocus(" + scriptLiteral(where) + ")";
}

void AppDelegate::restoreBoardFocus() {
    // A page still loading gets it once it is ready.
    if (webView && boardReady_) webView->evaluateJavaScript(focusScript(boardFocus));
}

}  // namespace vantarel
