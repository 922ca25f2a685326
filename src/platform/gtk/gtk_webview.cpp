#include "platform/gtk/gtk_webview.h"

#include <memory>
#include <utility>

#include "platform/gtk/gtk_first_frame.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {

namespace {

// The view of the last dialog closed, blank, waiting for the next dialog: a
// view made and destroyed for each dialog left about 17 KiB in this
// process' heap every time. Kept for the life of the process.
struct SpareView {
    WebKitWebView* view = nullptr;  // one reference of ours
    std::string handlerName;
};

SpareView& spare() {
    static SpareView held;
    return held;
}

// The spare view, when there is one for `handlerName`; its reference passes to the caller.
WebKitWebView* takeSpare(const std::string& handlerName) {
    SpareView& held = spare();
    if (!held.view || held.handlerName != handlerName) return nullptr;
    return std::exchange(held.view, nullptr);
}

}  // namespace

GtkWebViewImpl::GtkWebViewImpl(GtkWindowSystem& system, std::uint64_t id, GtkWindowImpl& window,
                               const std::string& handlerName,
                               platform::ScriptMessageHandler& handler, GtkWebViewImpl* related)
    : system_(system),
      id_(id),
      window_(window),
      handler_(handler),
      handlerName_(handlerName),
      related_(related != nullptr) {
    const std::string signal = "script-message-received::" + handlerName;
    if (WebKitWebView* reused = related ? takeSpare(handlerName) : nullptr) {
        // Its manager has the handler registered already.
        view_.reset(reused);
        contentManager_ = GObjectPtr<WebKitUserContentManager>::ref(
            webkit_web_view_get_user_content_manager(reused));
        g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onScriptMessage),
                         this);
    } else {
        contentManager_.reset(webkit_user_content_manager_new());
        // Connected before registering, so no early message is missed.
        g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onScriptMessage),
                         this);
        webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                    handlerName.c_str());
        countWhileAlive(G_OBJECT(contentManager_.get()), liveObjects().contentManagers);
        ++liveObjects().scriptHandlers;
        // A related view shares its relative's web process, so it paints at
        // once; the content manager stays its own.
        GtkWidget* created =
            related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager",
                                              contentManager_.get(), "related-view",
                                              related->widget(), nullptr))
                    : webkit_web_view_new_with_user_content_manager(contentManager_.get());
        view_ = GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(created));
        countWhileAlive(G_OBJECT(created), liveObjects().webViews);
    }
    GtkWidget* widget = GTK_WIDGET(view_.get());
    // The window's only child: it fills the window and follows its size.
    gtk_container_add(GTK_CONTAINER(window_.widget()), widget);
    gtk_widget_show(widget);
    if (!related) repaintWholeWindowOnMap(GTK_WIDGET(window_.widget()));
    window_.setView(this);
    system_.added(this);
}

GtkWebViewImpl::~GtkWebViewImpl() {
    system_.removed(this);
    if (window_.view() == this) window_.setView(nullptr);
    if (backendStopped()) {
        // The process is ending; leave the toolkit's objects alone.
        (void)contentManager_.release();
        (void)view_.release();
        return;
    }
    g_signal_handlers_disconnect_by_data(contentManager_.get(), this);
    GtkWidget* widget = GTK_WIDGET(view_.get());
    g_signal_handlers_disconnect_by_data(widget, this);
    if (related_ && !spare().view) {
        // Kept for the next dialog, out of this window (which goes next) and
        // blank, so the closed page goes now and the next dialog never shows it.
        gtk_container_remove(GTK_CONTAINER(window_.widget()), widget);
        webkit_web_view_load_uri(view_.get(), "about:blank");
        spare().handlerName = handlerName_;
        spare().view = view_.release();
        return;
    }
    // Left registered, the handler outlives its manager in WebKit.
    webkit_user_content_manager_unregister_script_message_handler(contentManager_.get(),
                                                                  handlerName_.c_str());
    --liveObjects().scriptHandlers;
    // Destroyed, not only taken out of its window: the page closes (and the
    // shared web process lets go of it) whoever else still holds the view.
    gtk_widget_destroy(widget);
}

void GtkWebViewImpl::loadHTMLString(const std::string& html) {
    pageCanPost_ = html.find("messageHandlers") != std::string::npos;
    GtkWidget* widget = GTK_WIDGET(view_.get());
    if (!related_ || gtk_widget_get_mapped(widget)) {
        webkit_web_view_load_html(view_.get(), html.c_str(), nullptr);
        return;
    }
    // A dialog's page waits for the view's first paint. Run earlier, its
    // script selecting text (which sets the X selection) met WebKit's first
    // paint waiting on the same web process: both stood still for half a
    // second. The main view loads at once, so its web process starts early.
    pendingHTML_ = html;
    if (!waitingForPaint_) {
        waitingForPaint_ = true;
        g_signal_connect_after(widget, "draw", G_CALLBACK(onFirstPaint), this);
    }
}

gboolean GtkWebViewImpl::onFirstPaint(GtkWidget* widget, cairo_t*, gpointer self) {
    auto* view = static_cast<GtkWebViewImpl*>(self);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onFirstPaint), self);
    view->waitingForPaint_ = false;
    std::string html = std::move(view->pendingHTML_);
    webkit_web_view_load_html(view->view_.get(), html.c_str(), nullptr);
    return FALSE;
}

void GtkWebViewImpl::evaluateJavaScript(const std::string& script) {
    // Finished and its value dropped here: unfinished, each call's result is kept.
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
        },
        nullptr);
}

void GtkWebViewImpl::postFromProgram(const std::string& bodyJson) {
    handler_.didReceiveScriptMessage(platform::ScriptMessage{bodyJson, id_});
}

void GtkWebViewImpl::evaluateWithResult(const std::string& script,
                                        std::function<void(const std::string&)> done) {
    using Done = std::function<void(const std::string&)>;
    auto* callback = new Done(std::move(done));
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
        nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> finish(static_cast<Done*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (!value) {
                GErrorPtr owned(error);
                (*finish)(std::string("error: ") + (error ? error->message : "unknown"));
                return;
            }
            GObjectPtr<JSCValue> held(value);
            std::string json = jsc_value_is_undefined(value)
                                   ? std::string("null")
                                   : takeString(jsc_value_to_json(value, 0));
            (*finish)(json);
        },
        callback);
}

void GtkWebViewImpl::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self) {
    auto* view = static_cast<GtkWebViewImpl*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Values JSON cannot express (undefined, functions) give no text: dropped.
    char* json = value ? jsc_value_to_json(value, 0) : nullptr;
    if (!json) return;
    view->handler_.didReceiveScriptMessage(platform::ScriptMessage{takeString(json), view->id_});
}

}  // namespace vantarel::gtk
