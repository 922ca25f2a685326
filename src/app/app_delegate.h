#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_focus.h"
#include "app/desktop_keybinding.h"
#include "board/notice.h"
#include "launch/applications.h"
#include "launch/launch_history.h"
#include "library/history.h"
#include "library/placement.h"
#include "library/records.h"
#include "library/save_queue.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace vantarel {

namespace cli {
struct Command;
struct Output;
}  // namespace cli

struct Bookmarks;
struct BookmarkCounts;

class WebHandler;
class DialogHandler;
class DropHandler;
struct DropPlace;

// The board page call that shows `items` in the board's own menu.
std::string boardMenuScript(const std::vector<platform::MenuItem>& items);

// The program's arguments when it is started at login.
std::vector<std::string> loginArguments(bool startHidden);

// A script message body as the page posted it: a JSON object.
using MessageBody = nlohmann::json;

// The name every page posts its script messages to.
inline constexpr const char* kScriptHandlerName = "vantarel";

// The controller: owns all state and carries every operation. Everything runs
// on the main thread; the operations live next to their subsystem
// (board/, dialogs/, launch/, library/, app/).
class AppDelegate : public std::enable_shared_from_this<AppDelegate>,
                    public platform::StatusItemClient {
public:
    explicit AppDelegate(platform::Platform& platform);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // --- state ---
    std::unique_ptr<platform::StatusItem> statusItem;
    std::unique_ptr<platform::Window> mainWindow;
    std::unique_ptr<platform::WebView> webView;
    Library groups;
    std::shared_ptr<WebHandler> webHandler;
    std::shared_ptr<DialogHandler> dialogHandler;
    std::shared_ptr<DropHandler> dropHandler;
    std::optional<std::string> currentGroupId;
    std::optional<std::string> currentLinkId;
    std::optional<std::string> currentEditGroupId;
    // What the open link or group dialog showed (for a link dialog, the group
    // it was opened in): Save changes only the fields that differ from it.
    std::optional<QuickLink> shownLink;
    std::optional<LinkGroup> shownGroup;
    std::unique_ptr<platform::Window> dialogWindow;
    std::unique_ptr<platform::WebView> dialogWebView;
    bool isEditMode = false;
    // Where the keys were on the board, as the page last told; a change made
    // in a dialog moves it to what it changed.
    BoardFocus boardFocus;
    std::unique_ptr<platform::MonitorToken> eventMonitor;

    // --- start-up (app/) ---
    // `hidden`: no window until summoned.
    void applicationDidFinishLaunching(bool hidden = false);
    void setupGlobalHotkey();
    void setupStatusBar();
    // `currentEvent` is the click that triggered the item; nothing when unknown.
    void statusBarClicked(std::optional<platform::StatusClick> currentEvent);
    void showStatusMenu();
    std::vector<platform::MenuItem> buildStatusMenu();
    // The tray menu's settings and Quit, which the board's menu has too.
    std::vector<platform::MenuItem> settingsMenu();
    // Sends the board page the settings menu as it is now.
    void sendBoardMenu();
    // Runs the settings menu's item titled `title`, as the tray would; false
    // when there is none.
    bool runBoardMenuItem(const std::string& title);
    // Started hidden with no tray: once the desktop has answered for the
    // shortcut (call at each answer), a shortcut that does not work shows the
    // window and says why, once.
    void hiddenStartSettled();
    void showWindow();
    void toggleAutoStartMenu();
    // Asked by the board (Escape in an empty find box).
    void hideWindow();
    // Hides the window when it is in front, else shows it; `activationToken`
    // is the desktop's permission to take the focus, when the request came
    // with one.
    void toggleWindow(const std::string& activationToken = {});
    void createWindow();
    void toggleAutoStart();
    bool isAutoStartEnabled();
    // Settings the tray menu flips.
    void toggleHideAfterLaunch();
    void toggleStartHidden();
    void terminate();

    // --- the global shortcut (app/) ---
    // Records a new chord in a dialog; the desktop's shortcut is given back meanwhile.
    void showShortcutDialog();
    // The program's own dialog, which records the keys pressed.
    void showOwnShortcutDialog();
    // Puts `text` on the clipboard (a notice's Copy button).
    void copyToClipboard(const std::string& text);
    void saveShortcutFromDialog(const MessageBody& body);
    // With the user's consent: the toggle bound to the chord in the desktop's
    // own settings (ours rebound when it is there), unless the chord is bound
    // there to something else.
    void addDesktopShortcut();
    // Takes ours out of the desktop's settings.
    void removeDesktopShortcut();
    // Whether the desktop's settings hold ours.
    bool hasDesktopShortcut();
    const platform::Chord& shortcut() const { return shortcut_; }
    const platform::ShortcutStatus& shortcutStatus() const { return shortcutStatus_; }

    // --- board (board/) ---
    void refreshWebView();
    // Gives the board page's focus back to boardFocus (after a dialog, a
    // question, a reload).
    void restoreBoardFocus();
    // The whole board page, link lists and all.
    std::string generateHTML() const;
    // The board page as the main view loads it: with a template that takes
    // the link lists apart, they come as a script run before the page's own
    // (a big library's lists parse there several times faster than as page text).
    struct BoardPage {
        std::string html;
        std::string startScript;
    };
    BoardPage boardPage(bool listsApart) const;
    void moveGroup(const std::string& groupId, std::int64_t x, std::int64_t y);
    void resizeGroup(const std::string& groupId, std::int64_t w, std::int64_t h);
    void toggleCollapse(const std::string& groupId);
    void cloneGroup(const std::string& groupId);
    void deleteGroup(const std::string& groupId);
    void deleteLinkDirect(const std::string& groupId, const std::string& linkId);
    void moveLink(const std::string& linkId, const std::string& fromGroupId,
                  const std::string& toGroupId);
    void reorderLink(const std::string& groupId, const std::string& linkId, std::int64_t newIndex);
    // Links dropped from another program: into a group at the place's index,
    // or in a new group at the place on empty board. One change.
    void addDroppedLinks(const DropPlace& place, std::vector<QuickLink> links);
    // Steps back through the changes made in the program, and forward again.
    // With `change`, undoes only when that change is still the newest.
    void undo(std::optional<std::uint64_t> change = std::nullopt);
    void redo();

    // --- launching (launch/) ---
    void executeLink(const std::string& linkId);
    // Starts `plan`; a failure to start, or a failed exit the plan watches, is
    // told. True when it started.
    bool runProcess(const platform::LaunchPlan& plan, const std::string& linkTitle);
    // Checks every link away from the main thread and marks on the board those
    // that cannot work; a request while one runs makes one more run after it.
    void checkLinkHealth();
    // Where the automatic icon of the link `linkId` comes from; nothing for
    // no such link, or one with a glyph of its own (launch/link_icons.cpp).
    std::optional<platform::IconSource> linkIconSource(const std::string& linkId) const;
    // Lets the backend look links' icons up for as long as this controller lives.
    void serveLinkIcons();

    // --- installed applications in the find box (launch/) ---
    // A new reading of the installed applications: the board gets what changed.
    void applicationsChanged(Applications apps);
    // Starts an application of the index as an App link would; an id not in
    // it is refused.
    void launchApp(const std::string& appId);
    // Add a link to the group, undoably: an App link for an application of
    // the index, or a link for the find box's typed address or path.
    void addApp(const std::string& appId, const std::string& groupId);
    void addTyped(const std::string& text, const std::string& groupId);

    // --- dialogs (dialogs/) ---
    void showAddGroupDialog();
    void showEditGroupDialog(const std::string& groupId);
    void showGroupDialog(const std::optional<LinkGroup>& group);
    std::string generateGroupDialogHTML(const std::optional<LinkGroup>& group) const;
    void saveGroupFromDialog(const MessageBody& body);
    void showAddDialog(const std::string& groupId);
    void showEditDialog(const std::string& groupId, const std::string& linkId);
    void showLinkDialog(const std::optional<QuickLink>& link);
    std::string generateDialogHTML(const std::optional<QuickLink>& link, bool showDelete) const;
    // Starts in `typedPath` when given, else where this action type last chose.
    void browseFolder(const std::string& actionType, const std::string& typedPath = "");
    void browseApp();
    void saveFromDialog(const MessageBody& body);
    void cancelDialog();
    void deleteFromDialog();
    void duplicateFromDialog(const MessageBody& body);
    void closeDialog();
    // Opens a dialog sheet of `size` over the board, showing `html`, in place
    // of any dialog open.
    void openDialog(platform::Size size, const std::string& title, const std::string& html);

    // --- library (library/) ---
    void loadData();
    // Takes in changes other programs make to the stored library.
    void watchLibrary();
    void libraryChangedOutside();
    void saveData();
    Library defaultGroups() const;
    void exportData();
    void importData();
    // The board's "From a browser…": asks which of the browsers found, and
    // adds that one's bookmarks.
    void importFromBrowser();
    // Adds bookmarks to the board as one change, told with its summary.
    BookmarkCounts addBookmarksToBoard(const Bookmarks& bookmarks);
    // A command from the terminal (vantarel list, run, export, import), on
    // the library shown; the board shows a change at once.
    cli::Output runCommand(const cli::Command& command);

    // --- telling the user (board/) ---
    // In the board when it is on screen, else as a desktop notification.
    void tellUser(const Notice& notice);
    // In the board page, on screen or not; held until the page can show it.
    void showInBoard(const Notice& notice);
    // Takes the notice with `id` away from the board, or from those held for it.
    void withdrawNotice(const std::string& id);
    // The board page has loaded and run its script (it posted a message).
    void boardPageReady();

    // --- questions (app/) ---
    // The platform's modal calls, counted while they run.
    int runAlert(const platform::AlertOptions& options);
    std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options);
    std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options);
    std::optional<platform::AppChoice> runAppChooser();
    bool isAsking() const { return modalDepth_ > 0; }
    // Runs `work` now, or, while a question is up, after the last one ends,
    // in the order given.
    void whenNotAsking(std::function<void()> work);

    // StatusItemClient
    void statusItemClicked(platform::StatusClick click) override;
    std::vector<platform::MenuItem> statusItemMenu() override;
    void statusItemActivationToken(const std::string& token) override;

    platform::Platform& platform() { return platform_; }

private:
    enum class Redraw { No, Yes };
    // Where every change made in the program ends: `before` goes to the undo
    // history when the library differs from it, the board is drawn again when
    // asked, the library is saved, and `notice` is shown with an Undo button.
    void commitChange(Library before, Redraw redraw, std::optional<Notice> notice = std::nullopt);

    // What may be written over the stored library.
    enum class StoreState {
        Free,            // ours: saved at every change
        KeepAsideFirst,  // made unreadable outside: kept aside before the next save
        Frozen,          // unreadable and could not be kept aside: never written in this run
    };

    // The link dialog's values as a new link in the group at `index`, or, at
    // -1, in a new group made like the one the dialog was opened in.
    void addLinkFromDialog(int index, const QuickLink& fields);
    // Tells the link dialog that its link (or, adding, its group) is gone.
    void linkDialogTargetGone(bool linkGone);

    template <typename Ask>
    auto whileAsking(Ask&& ask);
    // Copies whatever is stored under the library key aside. Gives where it
    // went (empty when nothing was stored), or nothing when the copy failed.
    std::optional<std::string> keepStoredAside();
    // A background write of the library ended: a failure is told, and so is
    // the first success after one.
    void librarySaved(const platform::WriteOutcome& outcome);
    void launchHistorySaved(const platform::WriteOutcome& outcome);

    // A link's program started: remembered for the find box's ranking, and
    // the window goes when the user asked for that.
    void linkStarted(const std::string& linkId);
    // The same under a launch history key (a link's id, or "app:" and an
    // application's id).
    void launchStarted(const std::string& key);
    // A new board page is ready: it gets every application (the first one
    // starts the index).
    void applicationsPageReady();
    // The applications as known now, or read on the spot before the index
    // has answered (a command from the terminal).
    Applications applicationsNow();
    // Puts `link` at the end of the group, as one undoable change; false when
    // the group is gone.
    bool addLinkToGroup(QuickLink link, const std::string& groupId);
    void loadLaunchHistory();
    // The board's find box ranks links run often and lately first.
    void sendLaunchScores();
    // The window came on screen: typing goes to the find box.
    void windowShown();
    // The part of the board a freshly loaded page shows: new groups land in it.
    Box visibleBoard() const;
    // Puts the new main window where it was last, or centred under the pointer.
    void placeMainWindow(platform::Size defaultSize, platform::Size minSize);
    // Keeps the main window's place for the next start, when it changed.
    void saveWindowGeometry();
    // The main window stopped moving (or first came on screen).
    void frameSettled();
    void registerShortcut();
    void shortcutStatusChanged(const platform::ShortcutStatus& status);
    void updateStatusToolTip();
    void shortcutDialogClosed();
    void toggleLater(const std::string& activationToken);
    // The toggle in the desktop's own settings, as they are now.
    struct DesktopShortcut {
        platform::KeybindingDesktop desktop = platform::KeybindingDesktop::Other;
        bool unreadable = false;
        KeybindingLookup lookup;
        bool runsChord = false;  // ours is there, runs this program on the chord
    };
    DesktopShortcut desktopShortcut();
    // The notice button that adds it, where the desktop's settings can take it.
    std::optional<NoticeAction> desktopShortcutOffer(const DesktopShortcut& found) const;

    platform::Platform& platform_;
    Settings settings_;
    LaunchHistory launchHistory_;
    bool historyWritable_ = false;
    bool historyFailTold_ = false;
    platform::Chord shortcut_;
    platform::ShortcutStatus shortcutStatus_;
    bool shortcutChosen_ = false;  // the next registration asks for keys the user just chose
    bool shortcutDialogOpen_ = false;
    bool shortcutProblemShown_ = false;
    // The desktop's own settings run the toggle on the chord.
    bool desktopShortcutWorks_ = false;
    bool hiddenStartPending_ = false;
    // Kept so the local key monitor stays installed for the life of the controller.
    std::unique_ptr<platform::MonitorToken> localMonitor_;
    bool healthCheckRunning_ = false;
    bool healthCheckAgain_ = false;
    // The marks the page holds, as a hash of their script: a check that finds
    // the same is not sent again. Cleared when a new page starts.
    std::optional<std::size_t> sentHealth_;
    History history_;
    StoreState storeState_ = StoreState::Free;
    bool saveFailing_ = false;
    bool blockedTold_ = false;
    bool boardReady_ = false;
    std::vector<Notice> heldNotices_;
    // The main window's place as last read or written in the settings.
    std::optional<platform::Rect> savedFrame_;
    // Placed by us: checked against its monitor once its decorations are known.
    bool checkOnScreen_ = false;
    int modalDepth_ = 0;
    std::vector<std::function<void()>> heldWork_;
    // The installed applications, once the index has answered.
    std::optional<Applications> applications_;
    bool watchingApplications_ = false;
    // Writes of the library and of the launch history, off the main thread.
    SaveQueue librarySaves_;
    SaveQueue historySaves_;
};

}  // namespace vantarel
