// The global shortcut: the user's chord, asked of the desktop, and what the
// user is told when the desktop cannot give it.
#include "app/app_delegate.h"
#include "app/desktop_keybinding.h"
#include "app/shortcut_advice.h"
#include "board/message_members.h"
#include "board/template_fill.h"
#include "library/json_form.h"
#include "settings/chord.h"

namespace vantarel {
namespace {

constexpr const char* kShortcutNoticeId = "shortcut";

// The dialog's values as one JSON object safe inside a <script> element.
// `desktopPlace`: where the desktop's settings hold ours, for the dialog to
// offer taking it away; empty when they do not.
std::string shortcutDialogJson(const std::string& current, const std::string& problem,
                               const std::string& desktopPlace) {
    std::string out;
    const bool ok = JsonObjectWriter(out, JsonStyle::Script)
                        .string("current", current)
                        .string("default", chordText(kDefaultShortcut))
                        .string("problem", problem)
                        .string("desktopPlace", desktopPlace)
                        .close();
    return ok ? out : "null";
}

}  // namespace

void AppDelegate::setupGlobalHotkey() {
    const auto stored = settings_.shortcut();
    shortcut_ = stored.chord;
    if (stored.unusable) {
        showInBoard({Notice::Kind::Error,
                     "The shortcut “" + *stored.unusable + "” in the settings cannot be used",
                     chordText(shortcut_) + " shows or hides Vantarel instead.",
                     "shortcut-setting",
                     NoticeAction{"Change Shortcut…", {{"action", "changeShortcut"}}}});
    }
    registerShortcut();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    localMonitor_ = platform_.keyMonitors.addLocalMonitor([weak](const platform::KeyEvent& event) {
        auto self = weak.lock();
        // While the chord is being recorded, its keys go to the recorder.
        if (!self || self->shortcutDialogOpen_) return false;
        if (matchesChord(self->shortcut_, event)) self->toggleLater({});
        // The shortcut's presses, repeats included, never reach a page.
        return isChordPress(self->shortcut_, event);
    });
}

void AppDelegate::toggleLater(const std::string& activationToken) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform_.mainQueue.async([weak, activationToken] {
        if (auto self = weak.lock()) self->toggleWindow(activationToken);
    });
}

void AppDelegate::registerShortcut() {
    // The old chord goes back first: asking for the same keys twice would
    // find them taken by ourselves.
    eventMonitor.reset();
    shortcutStatus_ = {};
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    const platform::Chord chord = shortcut_;
    const bool userChanged = shortcutChosen_;
    shortcutChosen_ = false;
    eventMonitor = platform_.keyMonitors.addGlobalMonitor(
        chord,
        [weak, chord](const platform::KeyEvent& event) {
            auto self = weak.lock();
            if (self && matchesChord(chord, event)) self->toggleLater(event.activationToken);
        },
        [weak](const platform::ShortcutStatus& status) {
            if (auto self = weak.lock()) self->shortcutStatusChanged(status);
        },
        userChanged);
    updateStatusToolTip();
}

void AppDelegate::shortcutStatusChanged(const platform::ShortcutStatus& status) {
    using State = platform::ShortcutStatus::State;
    shortcutStatus_ = status;
    const ShortcutAdvice advice = shortcutAdvice(status, shortcut_, platform_.host);
    desktopShortcutWorks_ = false;
    std::optional<NoticeAction> offer;
    if (!advice.title.empty()) {
        // Where the desktop's own settings run the toggle on these keys, the
        // shortcut works whatever the portal or the grab said.
        const DesktopShortcut found = desktopShortcut();
        desktopShortcutWorks_ = found.runsChord;
        if (!advice.offerChange) offer = desktopShortcutOffer(found);
    }
    updateStatusToolTip();
    if (!advice.title.empty() && !desktopShortcutWorks_) {
        Notice notice{advice.offerChange ? Notice::Kind::Error : Notice::Kind::Info, advice.title,
                      advice.detail, kShortcutNoticeId};
        if (advice.offerChange)
            notice.action = NoticeAction{"Change Shortcut…", {{"action", "changeShortcut"}}};
        else if (offer)
            notice.action = offer;
        else if (!advice.copyText.empty())
            notice.action =
                NoticeAction{"Copy", {{"action", "copyText"}, {"text", advice.copyText}}};
        notice.persistent = status.state == State::Taken;
        showInBoard(notice);
        shortcutProblemShown_ = true;
    } else if ((status.state == State::Active || desktopShortcutWorks_) && shortcutProblemShown_) {
        withdrawNotice(kShortcutNoticeId);
        shortcutProblemShown_ = false;
    }
    // A hidden start waits for the desktop's answer (a portal answers late).
    hiddenStartSettled();
}

void AppDelegate::updateStatusToolTip() {
    if (!statusItem) return;
    using State = platform::ShortcutStatus::State;
    const std::string chord =
        shortcutStatus_.trigger.empty() ? chordText(shortcut_) : shortcutStatus_.trigger;
    std::string line;
    if (desktopShortcutWorks_) {
        statusItem->setToolTip("Vantarel", chord + " shows or hides the window");
        return;
    }
    switch (shortcutStatus_.state) {
        case State::Active: line = chord + " shows or hides the window"; break;
        case State::Waiting: line = "Asking the desktop for " + chord; break;
        case State::Taken: line = "The shortcut " + chord + " is not available"; break;
        case State::Unavailable: line = "No global shortcut on this desktop"; break;
    }
    statusItem->setToolTip("Vantarel", line);
}

void AppDelegate::copyToClipboard(const std::string& text) {
    platform_.windows.copyToClipboard(text);
}

void AppDelegate::showShortcutDialog() {
    // Where the desktop has its own dialog for it (the portal's), the keys
    // are changed there and the desktop tells the new ones; where it then
    // cannot open it, the program asks for the keys itself.
    auto ownDialog = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->showOwnShortcutDialog();
    };
    // Ours in the desktop's settings can be taken away only in our dialog.
    if (eventMonitor && !hasDesktopShortcut() && eventMonitor->configureInDesktop(ownDialog))
        return;
    showOwnShortcutDialog();
}

void AppDelegate::showOwnShortcutDialog() {
    showWindow();
    using State = platform::ShortcutStatus::State;
    std::string problem;
    if (!desktopShortcutWorks_ &&
        (shortcutStatus_.state == State::Taken || shortcutStatus_.state == State::Unavailable))
        problem = shortcutStatus_.reason;
    const DesktopShortcut found = desktopShortcut();
    const std::string desktopPlace =
        found.lookup.ours ? keybindingPlace(found.desktop) : std::string();
    const std::string html =
        dialogPage(platform_.resources, "shortcut-dialog",
                   {{"{{DIALOG_TITLE}}", "Shortcut"},
                    {"{{SHORTCUT_JSON}}",
                     shortcutDialogJson(chordText(shortcut_), problem, desktopPlace)}});
    // As tall as what it holds with a problem told under the field (and the
    // button that takes ours out of the desktop's settings).
    openDialog({480, desktopPlace.empty() ? 250 : 300}, "Shortcut", html);
    // Given back while the dialog records, so that the keys reach it.
    shortcutDialogOpen_ = true;
    eventMonitor.reset();
}

void AppDelegate::shortcutDialogClosed() {
    if (!shortcutDialogOpen_) return;
    shortcutDialogOpen_ = false;
    registerShortcut();
}

void AppDelegate::saveShortcutFromDialog(const MessageBody& body) {
    const auto text = stringMember(body, "shortcut");
    const auto chord = text ? parseChord(*text) : std::nullopt;
    if (!chord) return;  // the page offers no Save for such a chord
    // Ours in the desktop's settings follows the keys the user chose.
    const bool rebindDesktop = *chord != shortcut_ && hasDesktopShortcut();
    if (!settings_.setShortcut(*chord)) {
        tellUser({Notice::Kind::Error, "The shortcut could not be saved",
                  "Vantarel uses " + chordText(*chord) +
                      " until it quits; the settings file could not be written.",
                  "shortcut-setting"});
    } else {
        withdrawNotice("shortcut-setting");
    }
    shortcut_ = *chord;
    shortcutChosen_ = true;
    if (rebindDesktop) addDesktopShortcut();
    closeDialog();  // asks the desktop for the new chord
}

}  // namespace vantarel
