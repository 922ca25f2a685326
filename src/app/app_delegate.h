#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/notice.h"
#include "library/history.h"
#include "library/records.h"
#include "platform/platform.h"

namespace vantarel {

class WebHandler;
class DialogHandler;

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
    std::optional<std::string> currentGroupId;
    std::optional<std::string> currentLinkId;
    std::optional<std::string> currentEditGroupId;
    std::unique_ptr<platform::Window> dialogWindow;
    std::unique_ptr<platform::WebView> dialogWebView;
    bool isEditMode = false;
    std::unique_ptr<platform::MonitorToken> eventMonitor;

    // --- start-up (app/) ---
    void applicationDidFinishLaunching();
    void setupGlobalHotkey();
    void setupStatusBar();
    // `currentEvent` is the click that triggered the item; nothing when unknown.
    void statusBarClicked(std::optional<platform::StatusClick> currentEvent);
    void showStatusMenu();
    std::vector<platform::MenuItem> buildStatusMenu();
    void showWindow();
    void toggleAutoStartMenu();
    void toggleWindow();
    void createWindow();
    void toggleAutoStart();
    bool isAutoStartEnabled();
    void terminate();

    // --- board (board/) ---
    void refreshWebView();
    std::string generateHTML() const;
    void moveGroup(const std::string& groupId, std::int64_t x, std::int64_t y);
    void resizeGroup(const std::string& groupId, std::int64_t w, std::int64_t h);
    void toggleCollapse(const std::string& groupId);
    void cloneGroup(const std::string& groupId);
    void deleteGroup(const std::string& groupId);
    void deleteLinkDirect(const std::string& groupId, const std::string& linkId);
    void moveLink(const std::string& linkId, const std::string& fromGroupId,
                  const std::string& toGroupId);
    void reorderLink(const std::string& groupId, const std::string& linkId, std::int64_t newIndex);
    // Steps back through the changes made in the program, and forward again.
    // With `change`, undoes only when that change is still the newest.
    void undo(std::optional<std::uint64_t> change = std::nullopt);
    void redo();

    // --- launching (launch/) ---
    void executeLink(const std::string& linkId);
    // Starts `plan`; a failure to start, or a failed exit the plan watches, is told.
    void runProcess(const platform::LaunchPlan& plan, const std::string& linkTitle);
    // Checks every link away from the main thread and marks on the board those
    // that cannot work; a request while one runs makes one more run after it.
    void checkLinkHealth();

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

    // --- library (library/) ---
    void loadData();
    // Takes in changes other programs make to the stored library.
    void watchLibrary();
    void libraryChangedOutside();
    void saveData();
    Library defaultGroups() const;
    void exportData();
    void importData();

    // --- telling the user (board/) ---
    // In the board when it is on screen, else as a desktop notification.
    void tellUser(const Notice& notice);
    // In the board page, on screen or not; held until the page can show it.
    void showInBoard(const Notice& notice);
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

    template <typename Ask>
    auto whileAsking(Ask&& ask);
    // Copies whatever is stored under the library key aside. Gives where it
    // went (empty when nothing was stored), or nothing when the copy failed.
    std::optional<std::string> keepStoredAside();

    platform::Platform& platform_;
    // Kept so the local key monitor stays installed for the life of the controller.
    std::unique_ptr<platform::MonitorToken> localMonitor_;
    bool healthCheckRunning_ = false;
    bool healthCheckAgain_ = false;
    History history_;
    StoreState storeState_ = StoreState::Free;
    bool saveFailing_ = false;
    bool blockedTold_ = false;
    bool boardReady_ = false;
    std::vector<Notice> heldNotices_;
    int modalDepth_ = 0;
    std::vector<std::function<void()>> heldWork_;
};

}  // namespace vantarel
