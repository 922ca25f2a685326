#include "app/app_delegate.h"
#include "app/window_geometry.h"
#include "board/drop_handler.h"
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
    const platform::Size minSize{600, 400};
    mainWindow->setMinSize(minSize);
    placeMainWindow(options.contentSize, minSize);
    // The window owns the callback and this controller owns the window.
    mainWindow->onFrameSettled([this] { frameSettled(); });
    webView = platform_.windows.createWebView(*mainWindow, kScriptHandlerName, *webHandler, nullptr);
    webView->receiveDrops(dropHandler.get());
    serveLinkIcons();
}

void AppDelegate::placeMainWindow(platform::Size defaultSize, platform::Size minSize) {
    auto& windows = platform_.windows;
    savedFrame_ = settings_.windowGeometry();
    const Placement placement = placeWindow(
        savedFrame_, defaultSize, minSize,
        {windows.canPlaceWindows(), windows.monitors(), windows.pointer()});
    switch (placement.kind) {
    case Placement::Kind::Frame:
        mainWindow->setFrame(placement.frame);
        checkOnScreen_ = true;
        break;
    case Placement::Kind::SizeOnly:
        mainWindow->setSize({placement.frame.width, placement.frame.height});
        mainWindow->center();
        break;
    case Placement::Kind::Center:
        mainWindow->center();
        break;
    }
}

void AppDelegate::frameSettled() {
    // Placed before its decorations were known, the window may overhang its
    // monitor by them: moved in once, never again as the user drags it.
    if (checkOnScreen_ && mainWindow) {
        if (const auto decorations = mainWindow->decorations()) {
            checkOnScreen_ = false;
            const auto kept = keptOnScreen(mainWindow->frame(), *decorations,
                                           platform_.windows.monitors());
            if (kept) {
                mainWindow->setFrame(*kept);
                return;  // saved when the move settles
            }
        }
    }
    saveWindowGeometry();
}

Box AppDelegate::visibleBoard() const {
    constexpr int kToolbar = 49;  // the board page's toolbar, border included
    if (!mainWindow) return kDefaultView;
    const platform::Rect frame = mainWindow->frame();
    if (frame.width <= 0 || frame.height <= kToolbar) return kDefaultView;
    return {0, 0, frame.width, frame.height - kToolbar};
}

void AppDelegate::saveWindowGeometry() {
    if (!mainWindow) return;
    const platform::Rect frame = mainWindow->frame();
    if (frame.width <= 0 || frame.height <= 0 || frame == savedFrame_) return;
    // A window's place is not worth telling the user about when it cannot be kept.
    if (settings_.setWindowGeometry(frame)) savedFrame_ = frame;
}

void AppDelegate::showWindow() {
    platform_.application.activateIgnoringOtherApps();
    if (!mainWindow) return;
    mainWindow->makeKeyAndOrderFront();
    windowShown();
}

void AppDelegate::hideWindow() {
    if (!mainWindow) return;
    saveWindowGeometry();
    mainWindow->orderOut();
}

void AppDelegate::windowShown() {
    // Summoned, the board is for typing a few letters of a link.
    boardFocus = {};
    // Launch at Login may have been changed outside since the page was told.
    sendBoardMenu();
    // Pages without a find box have no such function.
    if (webView && boardReady_) webView->evaluateJavaScript("window.focusFind && focusFind()");
}

void AppDelegate::toggleWindow(const std::string& activationToken) {
    if (!mainWindow) return;
    if (mainWindow->isVisible() && platform_.application.isActive()) {
        saveWindowGeometry();
        mainWindow->orderOut();  // hidden, not closed: the page keeps its state
        return;
    }
    if (!activationToken.empty()) platform_.application.useActivationToken(activationToken);
    platform_.application.activateIgnoringOtherApps();
    mainWindow->makeKeyAndOrderFront();
    windowShown();
}

}  // namespace vantarel
