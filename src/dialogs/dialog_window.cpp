#include <algorithm>

#include "app/app_delegate.h"
#include "dialogs/dialog_handler.h"

namespace vantarel {
namespace {

struct DialogKind {
    platform::Size size;
    const char* addTitle;
    const char* editTitle;
};

// As large as what each holds, with a little to spare for a larger font.
constexpr DialogKind kLinkDialog{{700, 460}, "Add New Link", "Edit Link"};
constexpr DialogKind kGroupDialog{{500, 500}, "Add New Group", "Edit Group"};
// Room for the buttons of the widest footer and a field or two above them.
constexpr platform::Size kDialogMinSize{420, 260};

}  // namespace

void AppDelegate::openDialog(platform::Size size, const std::string& title,
                             const std::string& html) {
    // A second sheet would orphan the first, which could then never be closed.
    closeDialog();
    platform::WindowOptions options;
    options.contentSize = size;
    options.title = title;
    options.closable = false;
    // Resizable, its fields scrolling between the heading and the buttons: the
    // backend cuts the size to the screen it opens on.
    options.resizable = true;
    options.miniaturizable = false;
    auto& windows = platform_.windows;
    dialogWindow = windows.createWindow(options);
    dialogWindow->setTitle(options.title);
    dialogWindow->setMinSize({std::min(size.width, kDialogMinSize.width),
                              std::min(size.height, kDialogMinSize.height)});
    dialogWebView = windows.createWebView(*dialogWindow, kScriptHandlerName,
                                              *dialogHandler, webView.get());
    dialogWebView->loadHTMLString(html);
    if (mainWindow) mainWindow->beginSheet(*dialogWindow);
}

void AppDelegate::showLinkDialog(const std::optional<QuickLink>& link) {
    openDialog(kLinkDialog.size, link ? kLinkDialog.editTitle : kLinkDialog.addTitle,
               generateDialogHTML(link, isEditMode));
}

void AppDelegate::showGroupDialog(const std::optional<LinkGroup>& group) {
    openDialog(kGroupDialog.size, group ? kGroupDialog.editTitle : kGroupDialog.addTitle,
               generateGroupDialogHTML(group));
}

void AppDelegate::closeDialog() {
    if (!dialogWindow) return;
    if (mainWindow) mainWindow->endSheet(*dialogWindow);
    // The view goes first: it refers to the window it fills.
    dialogWebView.reset();
    dialogWindow.reset();
    shortcutDialogClosed();
    restoreBoardFocus();
}

void AppDelegate::cancelDialog() { closeDialog(); }

}  // namespace vantarel
