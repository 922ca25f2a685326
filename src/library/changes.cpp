/*
 * Changes the library in ways the user can step back through: `groups` is replaced first, then the
 * page is drawn, then the data is saved, while `history_` keeps the other versions.
 */
#include "app/app_delegate.h"

namespace vantarel {

void AppDelegate::commitChange(Library before, Redraw redraw, std::optional<Notice> notice) {
    std::optional<std::uint64_t> change;
    // An unchanged library records no step, so redo survives and the notice gets no Undo button.
    if (before != groups) change = history_.record(std::move(before));
    // Drawn before saving: a notice about the save must reach the new page.
    if (redraw == Redraw::Yes) refreshWebView();
    saveData();
    if (!notice) return;
    notice->id = kUndoNoticeId;
    if (change) notice->action = NoticeAction{"Undo", {{"action", "undo"}, {"change", *change}}};
    tellUser(*notice);
}

void AppDelegate::undo(std::optional<std::uint64_t> change) {
    if (change && history_.newestChange() != change) {
        tellUser({Notice::Kind::Info, "Nothing was undone",
                  "That change was undone already, or other changes came after it: Ctrl+Z "
                  "steps back through them one at a time.",
                  kUndoNoticeId});
        return;
    }
    if (history_.undoSteps() == 0) return;
    // The check above guarantees a value here; the current library moves into the redo steps.
    groups = *history_.undo(std::move(groups));
    refreshWebView();
    saveData();
}

void AppDelegate::redo() {
    if (history_.redoSteps() == 0) return;
    groups = *history_.redo(std::move(groups));
    refreshWebView();
    saveData();
}

}  // namespace vantarel
