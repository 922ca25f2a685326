// The toggle bound in the desktop's own settings, where no portal or grab can
// give the program a global shortcut: written only when the user asks, never
// over a binding of theirs, never twice, and taken away again on request.
#include "app/app_delegate.h"
#include "app/desktop_keybinding.h"
#include "settings/chord.h"

namespace vantarel {
namespace {

// The same id as in shortcut.cpp, and it must stay so: shortcutStatusChanged puts the problem
// notice up under it, and adding the binding here withdraws that notice.
constexpr const char* kShortcutNoticeId = "shortcut";
constexpr const char* kDesktopNoticeId = "desktop-shortcut";

using platform::KeybindingDesktop;

NoticeAction changeShortcutAction() {
    return NoticeAction{"Change Shortcut…", {{"action", "changeShortcut"}}};
}

}  // namespace

// Reads the desktop's bindings anew at each call and keeps nothing, so the methods below act on
// what the settings hold now. A desktop of kind Other returns before desktopKeybindings is
// dereferenced; on both early returns the lookup stays as constructed, with no entry of ours.
AppDelegate::DesktopShortcut AppDelegate::desktopShortcut() {
    DesktopShortcut found;
    found.desktop = keybindingDesktop(platform_.host, platform_.desktopKeybindings);
    if (found.desktop == KeybindingDesktop::Other) return found;
    const auto bindings = platform_.desktopKeybindings->read(found.desktop);
    // Kept apart from an empty list: when the bindings are unknown, addDesktopShortcut cannot tell
    // whether the keys are taken, so it must not write.
    if (!bindings) {
        found.unreadable = true;
        return found;
    }
    found.lookup = lookUpKeybinding(*bindings, found.desktop, shortcut_);
    // A command by an old path may not run this program any more: written anew.
    found.runsChord = oursHasChord(found.lookup, found.desktop, shortcut_) &&
                      found.lookup.ours->command == platform_.host.toggleCommand;
    return found;
}

// Offers nothing where nothing can be written or the toggle already runs. Keys bound to something
// else do not stop the offer; addDesktopShortcut finds that out and tells the user.
std::optional<NoticeAction> AppDelegate::desktopShortcutOffer(const DesktopShortcut& found) const {
    if (found.desktop == KeybindingDesktop::Other || found.unreadable || found.runsChord)
        return std::nullopt;
    return NoticeAction{"Add " + chordText(shortcut_) + " to the desktop's keyboard shortcuts",
                        {{"action", "addDesktopShortcut"}}};
}

// True for an entry of ours even when its keys or command are out of date, unlike runsChord. That
// lets the dialog offer its removal and a newly chosen chord replace it.
bool AppDelegate::hasDesktopShortcut() {
    return desktopShortcut().lookup.ours.has_value();
}

// Looks everything up again, since the settings may have changed after the offer was shown. It
// uses shortcut_ as it stands, which is why saveShortcutFromDialog stores the new chord before
// calling this.
void AppDelegate::addDesktopShortcut() {
    const DesktopShortcut found = desktopShortcut();
    const std::string keys = chordText(shortcut_);
    if (found.desktop == KeybindingDesktop::Other || found.unreadable) {
        showInBoard({Notice::Kind::Error, "The desktop’s keyboard settings cannot be changed",
                     found.unreadable ? "They could not be read, so nothing was written."
                                      : "This desktop keeps no custom shortcuts Vantarel can add to.",
                     kDesktopNoticeId});
        return;
    }
    const std::string place = keybindingPlace(found.desktop);
    // Nothing is written when our entry already has these keys and this command, so asking twice
    // leaves one binding.
    if (found.runsChord) {
        desktopShortcutWorks_ = true;
        withdrawNotice(kShortcutNoticeId);
        showInBoard({Notice::Kind::Info, keys + " is already in " + place,
                     "It runs “" + found.lookup.ours->command + "”.", kDesktopNoticeId});
        return;
    }
    // A binding the user made keeps its keys: they are told instead.
    if (!found.lookup.takenBy.empty()) {
        showInBoard({Notice::Kind::Error, keys + " is already bound on this desktop",
                     "In " + place + " it runs " + found.lookup.takenBy +
                         ". Nothing was changed there; choose another shortcut for Vantarel, or "
                         "free those keys first.",
                     kDesktopNoticeId, changeShortcutAction(), true});
        return;
    }
    const auto binding =
        keybindingToWrite(found.lookup, found.desktop, shortcut_, platform_.host.toggleCommand);
    const auto outcome = platform_.desktopKeybindings->write(found.desktop, binding);
    // An empty error means success. On failure the flags and the earlier problem notice stay as
    // they were, because the shortcut still does not work.
    if (!outcome.error.empty()) {
        showInBoard({Notice::Kind::Error, "The shortcut could not be added to the desktop’s settings",
                     outcome.error, kDesktopNoticeId});
        return;
    }
    // No new status arrives from the key monitor after this write, so the state is brought up to
    // date by hand. The flag goes first because updateStatusToolTip reads it.
    desktopShortcutWorks_ = true;
    shortcutProblemShown_ = false;
    withdrawNotice(kShortcutNoticeId);
    updateStatusToolTip();
    showInBoard({Notice::Kind::Info, "Added to " + place,
                 keys + " now runs “" + binding.command +
                     "”, which shows or hides Vantarel. Shortcut… in Vantarel’s menu takes it "
                     "away again.",
                 kDesktopNoticeId});
}

// Removes by the entry's id, not by its keys, so one left on an earlier chord goes too. Without an
// entry of ours, or with unreadable settings, it returns silently.
void AppDelegate::removeDesktopShortcut() {
    const DesktopShortcut found = desktopShortcut();
    if (!found.lookup.ours) return;
    const std::string error = platform_.desktopKeybindings->remove(found.desktop,
                                                                   found.lookup.ours->id);
    if (!error.empty()) {
        showInBoard({Notice::Kind::Error,
                     "The shortcut could not be taken out of the desktop’s settings", error,
                     kDesktopNoticeId});
        return;
    }
    // With the dialog open the global monitor has been given up, so closing the dialog is what
    // asks for the chord again. Otherwise the last status is replayed, which looks the desktop's
    // settings up once more.
    desktopShortcutWorks_ = false;
    showInBoard({Notice::Kind::Info, "Removed from " + keybindingPlace(found.desktop),
                 "The desktop no longer runs “" + found.lookup.ours->command + "”.",
                 kDesktopNoticeId});
    // What stands in the way is told again, with the offer to add it back.
    if (shortcutDialogOpen_) closeDialog();
    else shortcutStatusChanged(shortcutStatus_);
}

}  // namespace vantarel
