#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {

std::string AppDelegate::generateHTML() const {
    // "<" is written as \u003c so no library string can end the script
    // element or open a comment inside it.
    const auto json = encodeLibrary(groups, JsonStyle::Script);
    static const std::string kEmptyLibrary = "[]";
    const std::string& libraryText = json ? *json : kEmptyLibrary;
    // Read on every render: the template is not cached.
    auto text = readTemplate(platform_.resources, "main", "html");
    if (!text) return missingTemplatePage("main.html");
    return fillTemplate(*text, {{"{{GROUPS_JSON}}", libraryText}});
}

void AppDelegate::refreshWebView() {
    if (!webView) return;
    // Notices wait until the new page has run its script and posted.
    boardReady_ = false;
    webView->loadHTMLString(generateHTML());
}

}  // namespace vantarel
