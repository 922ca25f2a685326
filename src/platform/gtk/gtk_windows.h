#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/windows.h"

namespace vantarel::gtk {

class GtkKeyMonitors;
class GtkWindowSystem;
class GtkWebViewImpl;

// The backend's toolkit objects alive now, counted until they are finalized
// (not only until the backend lets go of them), for the test socket: a
// closed dialog must leave these where they were.
struct LiveObjects {
    int windows = 0;          // GtkWindow of each GtkWindowImpl
    int webViews = 0;         // WebKitWebView
    int contentManagers = 0;  // WebKitUserContentManager
    int scriptHandlers = 0;   // handler names registered and not unregistered
};
LiveObjects& liveObjects();
// Counts `object` in `count` (a member of liveObjects()) until it is finalized.
void countWhileAlive(GObject* object, int& count);
// The default seat of the widget's display. A headless compositor or a remote
// session may offer no seat at all, or a seat without a pointer; GTK asks for
// both without checking.
GdkSeat* seatOf(GtkWidget* widget);

// A top-level GtkWindow. Closing never destroys it while the program holds it:
// a closable window hides, a window without a close button ignores the request.
class GtkWindowImpl : public platform::Window {
public:
    GtkWindowImpl(GtkWindowSystem& system, const platform::WindowOptions& options);
    ~GtkWindowImpl() override;
    GtkWindowImpl(const GtkWindowImpl&) = delete;
    GtkWindowImpl& operator=(const GtkWindowImpl&) = delete;

    void setTitle(const std::string& title) override;
    void center() override;
    void setMinSize(platform::Size size) override;
    // Shown in front with the focus (gtk_window_front.cpp).
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    void beginSheet(platform::Window& sheet) override;
    void endSheet(platform::Window& sheet) override;
    // Placement (gtk_window_frame.cpp).
    platform::Rect frame() const override;
    void setFrame(const platform::Rect& frame) override;
    void setSize(platform::Size size) override;
    std::optional<platform::Size> decorations() const override;
    void onFrameSettled(std::function<void()> settled) override;

    GtkWindow* widget() const { return GTK_WINDOW(window_); }
    bool isSheet() const { return isSheet_; }
    // The web view that fills the window, if any (set by the view itself).
    void setView(GtkWebViewImpl* view) { view_ = view; }
    GtkWebViewImpl* view() const { return view_; }
    // Gives the keyboard to the web view in the window: typing reaches the
    // page whatever had the focus before (a dialog, a chooser, nothing).
    void focusContent();

private:
    static void onContentAdded(GtkContainer*, GtkWidget* content, gpointer self);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean onSettled(gpointer self);
    static gboolean onTokenCheck(gpointer self);
    static void onShutdown(GApplication*, gpointer self);
    // Shows the window and asks for the focus with `time` (gtk_window_front.cpp).
    void present(guint32 time);
    // Notes where the window is while it is on screen, for when it is not.
    void rememberFrame();
    // Runs the settled callback now when one is pending.
    void settleNow();
    // Sizes and places this sheet to fit where `parent` is (gtk_sheet_fit.cpp).
    void fitSheet(GtkWindowImpl& parent);

    GtkWindowSystem& system_;
    GtkWidget* window_;  // owned: destroyed with this object
    bool closable_;
    bool isSheet_ = false;
    platform::Size fixedContent_{};  // of a window that is not resizable
    platform::Size minSize_{};       // as asked, before a sheet is fitted to the screen
    GtkWebViewImpl* view_ = nullptr;
    std::function<void()> settled_;
    guint settleTimer_ = 0;
    guint tokenCheck_ = 0;  // whether a spent focus token brought the window in front
    GApplication* application_ = nullptr;  // watched for its shutdown
    // Where the window was last seen on screen, or was last put.
    std::optional<platform::Rect> lastFrame_;
    std::optional<platform::Size> lastDecorations_;
};

class GtkWindowSystem : public platform::WindowSystem {
public:
    explicit GtkWindowSystem(GtkKeyMonitors& keys) : keys_(keys) {}

    std::unique_ptr<platform::Window> createWindow(const platform::WindowOptions& options) override;
    std::unique_ptr<platform::WebView> createWebView(platform::Window& window,
                                                     const std::string& handlerName,
                                                     platform::ScriptMessageHandler& handler,
                                                     platform::WebView* related) override;
    void setLinkIcons(platform::LinkIconLookup lookup) override;

    // Accessory programs keep their windows out of the taskbar and pager.
    void setAccessory(bool accessory);
    bool isAccessory() const { return accessory_; }
    // The window a modal alert or chooser belongs to: the open sheet, else the
    // first (main) window; nothing before any window exists.
    GtkWindow* modalParent() const;
    // Brings the program's window `window` (if it is one, and on screen) to
    // the front with the keys in its page: a window manager may leave the
    // focus nowhere when a dialog over it closes.
    void focusContentOf(GtkWindow* window);
    bool anyWindowActive() const;
    // A focus token was handed to the display and no window has spent it yet.
    bool activationTokenHeld = false;
    bool canPlaceWindows() const override;
    std::vector<platform::Monitor> monitors() const override;
    std::optional<platform::Point> pointer() const override;
    void copyToClipboard(const std::string& text) override;
    GtkKeyMonitors& keys() { return keys_; }
    // Views alive now, oldest first (the board's view is the first one).
    const std::vector<GtkWebViewImpl*>& views() const { return views_; }

    void added(GtkWindowImpl* window) { windows_.push_back(window); }
    void removed(GtkWindowImpl* window);
    void added(GtkWebViewImpl* view) { views_.push_back(view); }
    void removed(GtkWebViewImpl* view);

private:
    GtkKeyMonitors& keys_;
    bool accessory_ = false;
    std::uint64_t nextViewId_ = 1;
    std::vector<GtkWindowImpl*> windows_;
    std::vector<GtkWebViewImpl*> views_;
};

}  // namespace vantarel::gtk
