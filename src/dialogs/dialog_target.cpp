// What a dialog's Save does when the library changed while it was open.
#include "dialogs/link_fields.h"
#include "dialogs/pickers.h"

namespace vantarel {

// If the dialog showed "A", the library now holds "B" and the page submits "A", the title stays
// "B"; submitting "C" replaces it. The id is not among the fields, so the link keeps its own.
void applyChangedFields(QuickLink& current, const QuickLink& shown, const QuickLink& submitted) {
    auto take = [&](std::string QuickLink::*field) {
        if (submitted.*field != shown.*field) current.*field = submitted.*field;
    };
    take(&QuickLink::title);
    take(&QuickLink::actionType);
    take(&QuickLink::payload);
    take(&QuickLink::icon);
    take(&QuickLink::color);
}

// A string or a number under "asNew" counts as no, just like a missing member.
bool addAsNewAsked(const MessageBody& body) {
    const auto member = body.find("asNew");
    return member != body.end() && member->is_boolean() && member->get<bool>();
}

void tellDialogTargetGone(AppDelegate& app, const std::string& what, const std::string& where) {
    if (!app.dialogWebView) return;
    const std::string text =
        what + " Your changes are kept here: \u201CAdd as New\u201D adds them " + where + ".";
    app.dialogWebView->evaluateJavaScript(scriptCall("targetGone", text));
}

}  // namespace vantarel
