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
// message's value reaches the handler as JSON text.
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
    void evaluateJavaScript(const std::string& script) override;

    WebKitWebView* widget() const { return view_.get(); }
    bool isRelated() const { return related_; }
    // Whether the loaded page refers to the script message handlers at all.
    bool pageCanPost() const { return pageCanPost_; }
    // Hands a message to the handler as if the page had posted it.
    void postFromProgram(const std::string& bodyJson);
    // Runs script and gives its result as JSON text, or "error: ..." (tests).
    void evaluateWithResult(const std::string& script,
                            std::function<void(const std::string&)> done);

private:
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
    bool related_;
    bool pageCanPost_ = false;
    bool waitingForPaint_ = false;
    std::string pendingHTML_;
};

}  // namespace vantarel::gtk
