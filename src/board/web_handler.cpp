/*
 * Turns JSON messages from the board page into calls on the controller. A body is parsed inside
 * the web view's callback and queued; on the main queue it first marks the page as ready, then
 * waits for any open question before its action is looked up by name in a table. The matching row
 * reads the members it needs and acts on the controller, or drops the message. The controller is
 * held weakly and looked up again at each stage, so a message that outlives it has no effect.
 */
#include "board/web_handler.h"

#include "board/message_members.h"

namespace vantarel {
namespace {

// Each row reads its members in order; one that is missing or of the wrong
// kind drops the message before anything is called.
struct Row {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The
    // controller may be null, and each row must test it before use. False means that the message
    // was dropped or, for menuItem, that the item's own call gave false.
    bool (*run)(AppDelegate*, const MessageBody&);
};

// Tests presence, not content: an empty string or a zero still passes. Rows call it before they
// dereference a member, since reading an empty optional is undefined.
template <typename... T>
bool all(const std::optional<T>&... values) {
    return (values.has_value() && ...);
}

// Searched from the top by exact name, and the first match ends the search, so a second row with
// the same name would never run.
const Row kRows[] = {
    {"click", [](AppDelegate* d, const MessageBody& b) {
         auto linkId = stringMember(b, "linkId");
         if (!all(linkId) || !d) return false;
         d->executeLink(*linkId);
         return true;
     }},
    {"addLink", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         if (!all(groupId) || !d) return false;
         d->showAddDialog(*groupId);
         return true;
     }},
    {"editLink", [](AppDelegate* d, const MessageBody& b) {
         auto linkId = stringMember(b, "linkId");
         auto groupId = stringMember(b, "groupId");
         if (!all(linkId, groupId) || !d) return false;
         // The group goes first here, although the link is read first; both are strings, so
         // swapping them would still compile.
         d->showEditDialog(*groupId, *linkId);
         return true;
     }},
    {"moveGroup", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         auto x = integerMember(b, "x");
         auto y = integerMember(b, "y");
         // One bad member drops the whole move: x of 120 with y of 40.5 changes neither
         // coordinate.
         if (!all(groupId, x, y) || !d) return false;
         d->moveGroup(*groupId, *x, *y);
         return true;
     }},
    {"resizeGroup", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         auto w = integerMember(b, "w");
         auto h = integerMember(b, "h");
         if (!all(groupId, w, h) || !d) return false;
         d->resizeGroup(*groupId, *w, *h);
         return true;
     }},
    {"moveLink", [](AppDelegate* d, const MessageBody& b) {
         auto linkId = stringMember(b, "linkId");
         auto from = stringMember(b, "fromGroupId");
         auto to = stringMember(b, "toGroupId");
         if (!all(linkId, from, to) || !d) return false;
         // Unknown ids are not caught here: moveLink finds both groups and the link before it
         // removes anything. True says that the call was made, not that a link moved.
         d->moveLink(*linkId, *from, *to);
         return true;
     }},
    {"reorderLink", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         auto linkId = stringMember(b, "linkId");
         auto newIndex = integerMember(b, "newIndex");
         if (!all(groupId, linkId, newIndex) || !d) return false;
         // The index needs no range check here because reorderLinks clamps it. In a group of four
         // links, -3 gives position 0 and 99 gives position 3, the end of the three that remain
         // once the link is taken out.
         d->reorderLink(*groupId, *linkId, *newIndex);
         return true;
     }},
    {"addGroup", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->showAddGroupDialog();
         return true;
     }},
    {"editGroup", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         if (!all(groupId) || !d) return false;
         d->showEditGroupDialog(*groupId);
         return true;
     }},
    {"deleteGroup", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         if (!all(groupId) || !d) return false;
         // This call stays inside its question until the user answers. Messages that arrive
         // meanwhile are parsed and queued as usual, but whenNotAsking holds their actions back.
         d->deleteGroup(*groupId);
         return true;
     }},
    {"toggleCollapse", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         if (!all(groupId) || !d) return false;
         d->toggleCollapse(*groupId);
         return true;
     }},
    {"cloneGroup", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         if (!all(groupId) || !d) return false;
         d->cloneGroup(*groupId);
         return true;
     }},
    {"deleteLinkDirect", [](AppDelegate* d, const MessageBody& b) {
         auto groupId = stringMember(b, "groupId");
         auto linkId = stringMember(b, "linkId");
         if (!all(groupId, linkId) || !d) return false;
         d->deleteLinkDirect(*groupId, *linkId);
         return true;
     }},
    {"exportData", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->exportData();
         return true;
     }},
    {"checkHealth", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->checkLinkHealth();
         return true;
     }},
    {"importData", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->importData();
         return true;
     }},
    {"importFromBrowser", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->importFromBrowser();
         return true;
     }},
    {"undo", [](AppDelegate* d, const MessageBody& b) {
         // From a notice's Undo button: only the change that notice was about.
         auto change = integerMember(b, "change");
         // An absent "change" is allowed and passes no number on, but one that is present must be
         // a whole number from 0 up. So 7 undoes with 7, while -1, "7" or null drops the message
         // instead of falling back to an undo without a number.
         if ((b.contains("change") && (!change || *change < 0)) || !d) return false;
         d->undo(change ? std::optional<std::uint64_t>(*change) : std::nullopt);
         return true;
     }},
    // The page tells where its focus went, so it can be given back after a
    // dialog, a question or a reload.
    {"focusAt", [](AppDelegate* d, const MessageBody& b) {
         auto linkId = stringMember(b, "linkId");
         auto groupId = stringMember(b, "groupId");
         if (!all(linkId, groupId) || !d) return false;
         // Written straight to the field, without commitChange, since the library itself does not
         // change. cloneGroup sets the same field to move the focus to the new copy.
         d->boardFocus = {*linkId, *groupId};
         return true;
     }},
    {"hideWindow", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->hideWindow();
         return true;
     }},
    {"changeShortcut", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->showShortcutDialog();
         return true;
     }},
    // The shortcut notice's consent to bind the toggle in the desktop's settings.
    {"addDesktopShortcut", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->addDesktopShortcut();
         return true;
     }},
    {"copyText", [](AppDelegate* d, const MessageBody& body) {
         const auto text = stringMember(body, "text");
         if (!d || !text) return false;
         d->copyToClipboard(*text);
         return true;
     }},
    {"redo", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->redo();
         return true;
     }},
    // From the find box's results: an installed application, started or
    // added to a group, and the typed address or path added.
    {"launchApp", [](AppDelegate* d, const MessageBody& b) {
         auto appId = stringMember(b, "appId");
         if (!all(appId) || !d) return false;
         d->launchApp(*appId);
         return true;
     }},
    {"addApp", [](AppDelegate* d, const MessageBody& b) {
         auto appId = stringMember(b, "appId");
         auto groupId = stringMember(b, "groupId");
         if (!all(appId, groupId) || !d) return false;
         d->addApp(*appId, *groupId);
         return true;
     }},
    {"addTyped", [](AppDelegate* d, const MessageBody& b) {
         auto text = stringMember(b, "text");
         auto groupId = stringMember(b, "groupId");
         if (!all(text, groupId) || !d) return false;
         d->addTyped(*text, *groupId);
         return true;
     }},
    // An item of the board's menu, the same the tray menu runs.
    {"menuItem", [](AppDelegate* d, const MessageBody& b) {
         auto title = stringMember(b, "title");
         // The one row that hands back the result of its call; the others return true once the
         // call is made.
         return title && d && d->runBoardMenuItem(*title);
     }},
    // The controller's own way out, which lands pending writes first.
    {"quit", [](AppDelegate* d, const MessageBody&) {
         if (!d) return false;
         d->terminate();
         return true;
     }},
};

}  // namespace

// Sets no delegate. While that pointer is empty, messages are still parsed and queued, and the
// rows then drop them.
WebHandler::WebHandler(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

// The handler must be owned by a shared_ptr, or shared_from_this() throws. The queued task keeps
// the handler alive and owns the parsed body, so it does not need `message` after this returns.
void WebHandler::didReceiveScriptMessage(const platform::ScriptMessage& message) {
    auto parsed = parseMessage(message.bodyJson);
    if (!parsed) return;
    // Deferred even though we are on the main thread: operations never run
    // inside the web view's callback, and keep arrival order. While a question
    // is up they wait for it (its modal loop runs this queue too).
    mainQueue_.async([self = shared_from_this(), parsed = std::move(*parsed)] {
        // Locked when the task runs, not when the message arrives, as the controller may go away
        // in between.
        auto controller = self->delegate.lock();
        if (!controller) {
            self->perform(parsed.action, parsed.body);
            return;
        }
        // Any well-formed message shows that the page's script has run, so held notices go out
        // now. It stands outside whenNotAsking so that a question does not delay them; repeated
        // calls return at once while the page stays ready.
        controller->boardPageReady();
        // Captures the handler but not the controller, so a waiting action does not keep the
        // controller alive; perform looks it up again.
        controller->whenNotAsking([self, parsed] { self->perform(parsed.action, parsed.body); });
    });
}

// An action without a row falls out of the loop and does nothing, and the row's result is not
// used.
void WebHandler::perform(const std::string& action, const MessageBody& body) {
    for (const auto& row : kRows) {
        if (action != row.name) continue;
        // This shared pointer keeps the controller alive until the row returns, since the row
        // itself gets only a raw pointer.
        auto controller = delegate.lock();
        row.run(controller.get(), body);
        return;
    }
}

}  // namespace vantarel
