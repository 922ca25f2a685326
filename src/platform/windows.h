#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/script_message.h"

namespace vantarel::platform {

struct Size {
    int width = 0;
    int height = 0;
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
};

class WebView {
public:
    virtual ~WebView() = default;
    // Unique for the life of the process; never reused.
    virtual std::uint64_t viewId() const = 0;
    // Loads a page from text, with no base address.
    virtual void loadHTMLString(const std::string& html) = 0;
    // Runs script in the page; the result is not awaited.
    virtual void evaluateJavaScript(const std::string& script) = 0;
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
};

}  // namespace vantarel::platform
