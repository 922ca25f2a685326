#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drops.h"
#include "platform/icons.h"
#include "platform/script_message.h"

namespace vantarel::platform {

struct Size {
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// A window's place on the screen: the top-left corner of its frame (the
// window manager's decorations included) and the size of its content.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    Rect workArea;  // the monitor less panels and docks
    bool primary = false;
};

struct WindowOptions {
    Size contentSize;
    std::string title;
    bool closable = true;
    bool resizable = true;
    bool miniaturizable = true;
    // Closing hides the window instead of destroying it.
    bool releasedWhenClosed = false;
};

class Window {
public:
    virtual ~Window() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void center() = 0;
    virtual void setMinSize(Size size) = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Shows `sheet` attached to this window, modal to it. Returns at once.
    virtual void beginSheet(Window& sheet) = 0;
    virtual void endSheet(Window& sheet) = 0;
    // Where the window is (or will be shown); the position means nothing
    // where programs cannot place windows.
    virtual Rect frame() const = 0;
    // Places and sizes the window, before or after it is first shown.
    virtual void setFrame(const Rect& frame) = 0;
    // Sizes the window and leaves its place to the desktop.
    virtual void setSize(Size size) = 0;
    // What the window manager's decorations add to the content's width and
    // height; nothing until the window has been on screen.
    virtual std::optional<Size> decorations() const = 0;
    // Called once a move or resize has settled (after a drag ends, not at
    // every step of it), and before the program ends with one pending.
    virtual void onFrameSettled(std::function<void()> settled) = 0;
};

class WebView {
public:
    virtual ~WebView() = default;
    // Unique for the life of the process; never reused.
    virtual std::uint64_t viewId() const = 0;
    // Loads a page from text, with no base address.
    virtual void loadHTMLString(const std::string& html) = 0;
    // Loads a page as loadHTMLString does, with `startScript` (when not
    // empty) run in it before any script of its own, on this load only.
    virtual void loadHTMLStringWithScript(const std::string& html,
                                          const std::string& startScript) = 0;
    // Runs script in the page; the result is not awaited.
    virtual void evaluateJavaScript(const std::string& script) = 0;
    // Drops from other programs go to `receiver` (which must outlive the
    // view) instead of the page; the page only shows where one would land,
    // through its showDropTarget(x, y) and dropTarget(x, y). Null refuses them.
    virtual void receiveDrops(DropReceiver* receiver) = 0;
};

// Creates windows and the web views that fill them.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual std::unique_ptr<Window> createWindow(const WindowOptions& options) = 0;
    // A web view filling `window`, following its size, whose pages post to
    // `handlerName`; messages go to `handler`, which must outlive the view.
    // `related`, when given, is a view whose web process the new one shares.
    virtual std::unique_ptr<WebView> createWebView(Window& window, const std::string& handlerName,
                                                   ScriptMessageHandler& handler,
                                                   WebView* related) = 0;
    // Whether programs may place their windows (X11; never on Wayland).
    virtual bool canPlaceWindows() const = 0;
    // The monitors on screen now, in the desktop's order.
    virtual std::vector<Monitor> monitors() const = 0;
    // Where the mouse pointer is, when that can be known.
    virtual std::optional<Point> pointer() const = 0;
    // Puts `text` on the clipboard, for pasting elsewhere.
    virtual void copyToClipboard(const std::string& text) = 0;
    // Where the icons the pages ask for by link id come from; a backend that
    // serves no icons ignores it.
    virtual void setLinkIcons(LinkIconLookup lookup) { (void)lookup; }
};

}  // namespace vantarel::platform
