/*
 * Turns a dialog page's script message into one AppDelegate call. The body is parsed inside the
 * callback, while the check of the sending view and the choice of operation wait until the queued
 * task runs and no question is up. By then the controller may be gone or another dialog open, so
 * perform looks at both afresh.
 */
#include "dialogs/dialog_handler.h"

#include "board/message_members.h"

namespace vantarel {

DialogHandler::DialogHandler(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

void DialogHandler::didReceiveScriptMessage(const platform::ScriptMessage& message) {
    auto parsed = parseMessage(message.bodyJson);
    if (!parsed) return;
    // The task owns copies of what it needs from the message, which is only borrowed for this
    // call. shared_from_this keeps the handler alive until then, so it must be owned by a
    // shared_ptr.
    mainQueue_.async([self = shared_from_this(), source = message.sourceViewId,
                      parsed = std::move(*parsed)] {
        // While a question is up the work waits for it (its modal loop runs this queue too).
        if (auto controller = self->delegate.lock()) {
            controller->whenNotAsking(
                [self, source, parsed] { self->perform(source, parsed.action, parsed.body); });
        }
    });
}

void DialogHandler::perform(std::uint64_t sourceViewId, const std::string& action,
                            const MessageBody& body) {
    auto controller = delegate.lock();
    if (!controller) return;
    AppDelegate& app = *controller;
    // A late message from a sheet that has closed would apply its edit twice.
    if (!app.dialogWebView || app.dialogWebView->viewId() != sourceViewId) return;

    if (action == "browse") {
        // Without a path browseFolder falls back to the folder remembered for this action type.
        app.browseFolder(stringMember(body, "actionType").value_or("Finder"),
                         stringMember(body, "path").value_or(""));
    } else if (action == "browseApp") {
        app.browseApp();
    } else if (action == "save") {
        app.saveFromDialog(body);
    } else if (action == "saveShortcut") {
        app.saveShortcutFromDialog(body);
    } else if (action == "removeDesktopShortcut") {
        app.removeDesktopShortcut();
    } else if (action == "saveGroup") {
        app.saveGroupFromDialog(body);
    } else if (action == "cancel") {
        app.cancelDialog();
    } else if (action == "delete") {
        app.deleteFromDialog();
    } else if (action == "duplicate") {
        app.duplicateFromDialog(body);
    }
}

}  // namespace vantarel
