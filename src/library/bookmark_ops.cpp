// Browser bookmarks onto the board: from a file Import is given, or from a
// browser's own profile.
#include "app/app_delegate.h"
#include "library/bookmark_files.h"
#include "library/bookmark_import.h"

namespace vantarel {
namespace {

// Enough choices for every browser a desktop has; more would not fit a dialog.
constexpr std::size_t kMostChoices = 8;

// The browser pointer refers to an element of the vector given to choicesOf, so that vector must
// outlive the choices and not be resized meanwhile.
struct Choice {
    const Browser* browser;
    std::string profile;  // empty: the default
    std::string label;
};

// A browser with exactly one profile gets one entry under its plain label; with several, each
// profile gets its own. A browser labelled "Firefox" with profiles "home" and "work" gives
// "Firefox (home)" and "Firefox (work)".
std::vector<Choice> choicesOf(const std::vector<Browser>& browsers) {
    std::vector<Choice> choices;
    for (const auto& browser : browsers) {
        if (browser.profiles.size() == 1) {
            choices.push_back({&browser, "", browser.label});
            continue;
        }
        for (const auto& profile : browser.profiles)
            choices.push_back({&browser, profile.folder.empty() ? profile.name : profile.folder,
                               browser.label + " (" + profile.name + ")"});
    }
    // Entries past the eighth are dropped from the end, so the order of the browsers decides which
    // stay.
    if (choices.size() > kMostChoices) choices.resize(kMostChoices);
    return choices;
}

}  // namespace

BookmarkCounts AppDelegate::addBookmarksToBoard(const Bookmarks& bookmarks) {
    // The copy must be taken before addBookmarks changes groups in place: it is the earlier state
    // that commitChange is handed.
    Library before = groups;
    const BookmarkCounts counts = addBookmarks(groups, bookmarks, visibleBoard());
    Notice notice{Notice::Kind::Info, bookmarkSummary(counts), bookmarkSummaryDetail(counts)};
    if (counts.links == 0) {
        tellUser(notice);  // nothing changed: nothing to save or undo
        return counts;
    }
    commitChange(std::move(before), Redraw::Yes, std::move(notice));
    return counts;
}

void AppDelegate::importFromBrowser() {
    const auto browsers = findBrowsers(browserHomeOf(platform_.host));
    if (browsers.empty()) {
        tellUser({Notice::Kind::Info, "No browser bookmarks were found",
                  "No profile of Firefox, LibreWolf, Chromium, Google Chrome, Brave, Vivaldi, Microsoft Edge or "
                  "Opera is in your home folder. A browser can save its bookmarks as an HTML file, "
                  "which Import\u2026 reads."});
        return;
    }
    const auto choices = choicesOf(browsers);
    platform::AlertOptions alert;
    alert.messageText = "Import bookmarks from a browser";
    alert.informativeText =
        "Each bookmark folder becomes a group; addresses already on the board are not added again.";
    // Buttons go in the same order as choices, so a button's index is also its choice's index, and
    // Cancel comes last.
    for (const auto& choice : choices) alert.buttons.push_back(choice.label);
    alert.buttons.push_back("Cancel");
    alert.defaultButton = 0;
    const int answer = runAlert(alert);
    // With three choices, answers 0 to 2 pick one and 3 is Cancel; a negative answer also leaves
    // without importing.
    if (answer < 0 || static_cast<std::size_t>(answer) >= choices.size()) return;
    const Choice& chosen = choices[static_cast<std::size_t>(answer)];
    const auto read = readBrowserBookmarks(*chosen.browser, chosen.profile, platform_.files);
    if (!read.bookmarks) {
        tellUser({Notice::Kind::Error, "Nothing was imported from " + read.label, read.error});
        return;
    }
    addBookmarksToBoard(*read.bookmarks);
}

}  // namespace vantarel
