#include "app/app_delegate.h"
#include "board/web_handler.h"

namespace vantarel {

void AppDelegate::createWindow() {
    platform::WindowOptions options;
    options.contentSize = {900, 650};
    options.title = "Shortcuts Manager";
    options.closable = true;
    options.resizable = true;
    options.miniaturizable = true;
    options.releasedWhenClosed = false;
    mainWindow = platform_.windows.createWindow(options);
    mainWindow->setTitle(options.title);
    mainWindow->center();
    mainWindow->setMinSize({600, 400});
    webView = platform_.windows.createWebView(*mainWindow, kScriptHandlerName, *webHandler, nullptr);
    refreshWebView();
}

void AppDelegate::showWindow() {
    platform_.application.activateIgnoringOtherApps();
    if (!mainWindow) return;
    mainWindow->makeKeyAndOrderFront();
    windowShown();
}

void AppDelegate::hideWindow() {
    if (mainWindow) mainWindow->orderOut();
}

void AppDelegate::windowShown() {
    // Pages without a find box have no such function.
    if (webView && boardReady_) webView->evaluateJavaScript("window.focusFind && focusFind()");
}

void AppDelegate::toggleWindow(const std::string& activationToken) {
    if (!mainWindow) return;
    if (mainWindow->isVisible() && platform_.application.isActive()) {
        mainWindow->orderOut();  // hidden, not closed: the page keeps its state
        return;
    }
    if (!activationToken.empty()) platform_.application.useActivationToken(activationToken);
    platform_.application.activateIgnoringOtherApps();
    mainWindow->makeKeyAndOrderFront();
    windowShown();
}

}  // namespace vantarel
