#include "app/app_delegate.h"
#include "dialogs/dialog_handler.h"

namespace vantarel {
namespace {

struct DialogKind {
    platform::Size size;
    const char* addTitle;
    const char* editTitle;
};

constexpr DialogKind kLinkDialog{{700, 580}, "Add New Link", "Edit Link"};
constexpr DialogKind kGroupDialog{{500, 620}, "Add New Group", "Edit Group"};

}  // namespace

// Builds the sheet shared by both dialogs and loads `html` into it.
static void openDialog(AppDelegate& app, const DialogKind& kind, bool editing,
                       const std::string& html) {
    // A second sheet would orphan the first, which could then never be closed.
    app.closeDialog();
    platform::WindowOptions options;
    options.contentSize = kind.size;
    options.title = editing ? kind.editTitle : kind.addTitle;
    options.closable = false;
    options.resizable = false;
    options.miniaturizable = false;
    auto& windows = app.platform().windows;
    app.dialogWindow = windows.createWindow(options);
    app.dialogWindow->setTitle(options.title);
    app.dialogWebView = windows.createWebView(*app.dialogWindow, kScriptHandlerName,
                                              *app.dialogHandler, app.webView.get());
    app.dialogWebView->loadHTMLString(html);
    if (app.mainWindow) app.mainWindow->beginSheet(*app.dialogWindow);
}

void AppDelegate::showLinkDialog(const std::optional<QuickLink>& link) {
    openDialog(*this, kLinkDialog, link.has_value(), generateDialogHTML(link, isEditMode));
}

void AppDelegate::showGroupDialog(const std::optional<LinkGroup>& group) {
    openDialog(*this, kGroupDialog, group.has_value(), generateGroupDialogHTML(group));
}

void AppDelegate::closeDialog() {
    if (!dialogWindow) return;
    if (mainWindow) mainWindow->endSheet(*dialogWindow);
    // The view goes first: it refers to the window it fills.
    dialogWebView.reset();
    dialogWindow.reset();
}

void AppDelegate::cancelDialog() { closeDialog(); }

}  // namespace vantarel
