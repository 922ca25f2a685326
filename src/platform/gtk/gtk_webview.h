#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gtk/glib_ptr.h"
#include "platform/windows.h"

namespace vantarel::gtk {

class GtkWindowImpl;
class GtkWindowSystem;

// A WebKitWebView filling its window. Its pages post to one handler name; each
// message's value reaches the handler as JSON text. A dialog's view (one
// related to the board's) is made or taken from the kept ones when its page
// comes, and kept with its page when the dialog closes.
class GtkWebViewImpl : public platform::WebView {
public:
    GtkWebViewImpl(GtkWindowSystem& system, std::uint64_t id, GtkWindowImpl& window,
                   const std::string& handlerName, platform::ScriptMessageHandler& handler,
                   GtkWebViewImpl* related);
    ~GtkWebViewImpl() override;
    GtkWebViewImpl(const GtkWebViewImpl&) = delete;
    GtkWebViewImpl& operator=(const GtkWebViewImpl&) = delete;

    std::uint64_t viewId() const override { return id_; }
    void loadHTMLString(const std::string& html) override;
    void loadHTMLStringWithScript(const std::string& html,
                                  const std::string& startScript) override;
    void evaluateJavaScript(const std::string& script) override;
    void receiveDrops(platform::DropReceiver* receiver) override;

    WebKitWebView* widget() { return ensureView(); }
    // The view as it is, made or not (a dialog's may still wait for its page).
    GtkWidget* madeWidget() const { return view_ ? GTK_WIDGET(view_.get()) : nullptr; }
    bool isRelated() const { return related_; }
    // Whether the loaded page refers to the script message handlers at all.
    bool pageCanPost() const { return pageCanPost_; }
    // Hands a message to the handler as if the page had posted it.
    void postFromProgram(const std::string& bodyJson);
    // Runs script and gives its result as JSON text, or "error: ..." (tests).
    void evaluateWithResult(const std::string& script,
                            std::function<void(const std::string&)> done);

private:
    // The view, made now when this dialog has none yet.
    WebKitWebView* ensureView();
    void makeView(GtkWebViewImpl* related);
    // Takes a kept view holding this dialog's page; our reference passes.
    void adoptKept(WebKitWebView* view);
    void fillWindow();
    // Loads `html`, or runs the page's fill script, once the view has painted.
    void showWhenPainted(std::string text, bool isScript);
    void run(const std::string& text, bool isScript);
    static gboolean onFirstPaint(GtkWidget* widget, cairo_t*, gpointer self);
    static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);

    GtkWindowSystem& system_;
    std::uint64_t id_;
    GtkWindowImpl& window_;
    platform::ScriptMessageHandler& handler_;
    std::string handlerName_;
    GObjectPtr<WebKitUserContentManager> contentManager_;
    GObjectPtr<WebKitWebView> view_;
    GtkWebViewImpl* relative_;  // the view this one shares a web process with
    bool related_;
    bool pageCanPost_ = false;
    platform::DropReceiver* dropReceiver_ = nullptr;
    bool takesDrops_ = false;  // the window takes drops in this view's place
    bool waitingForPaint_ = false;
    std::string pending_;
    bool pendingIsScript_ = false;
    // The dialog page the view holds (or will once painted) without its
    // values; empty when it is not one that can be filled again.
    std::string skeleton_;
    bool holdsPage_ = false;  // the page is loaded or loading, not only waiting
};

}  // namespace vantarel::gtk
