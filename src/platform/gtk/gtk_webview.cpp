#include "platform/gtk/gtk_webview.h"

#include <memory>
#include <utility>

#include "platform/gtk/gtk_drop.h"
#include "platform/gtk/gtk_first_frame.h"
#include "platform/gtk/gtk_kept_pages.h"
#include "platform/gtk/gtk_page_guard.h"
#include "platform/gtk/gtk_rest.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {

GtkWebViewImpl::GtkWebViewImpl(GtkWindowSystem& system, std::uint64_t id, GtkWindowImpl& window,
                               const std::string& handlerName,
                               platform::ScriptMessageHandler& handler, GtkWebViewImpl* related)
    : system_(system),
      id_(id),
      window_(window),
      handler_(handler),
      handlerName_(handlerName),
      relative_(related),
      related_(related != nullptr) {
    // A dialog's view waits for its page: a kept view may already hold it.
    // The main view loads an empty document at once: that starts its web
    // process, which takes a quarter of a second, while the program reads
    // the library and writes the page the view loads next.
    if (!related) {
        makeView(nullptr);
        webkit_web_view_load_html(view_.get(), "", nullptr);
    }
    window_.setView(this);
    system_.added(this);
}

GtkWebViewImpl::~GtkWebViewImpl() {
    system_.removed(this);
    if (window_.view() == this) window_.setView(nullptr);
    if (takesDrops_ && !backendStopped()) stopDrops(GTK_WIDGET(window_.widget()));
    if (!view_) return;  // a dialog whose page never came
    if (backendStopped()) {
        // The process is ending; leave the toolkit's objects alone.
        (void)contentManager_.release();
        (void)view_.release();
        return;
    }
    g_signal_handlers_disconnect_by_data(contentManager_.get(), this);
    GtkWidget* widget = GTK_WIDGET(view_.get());
    g_signal_handlers_disconnect_by_data(widget, this);
    if (!skeleton_.empty() && holdsPage_ && keepView(view_.get(), handlerName_, skeleton_)) {
        // Out of this window (which goes next), cleared, and kept loaded for
        // the next dialog of its kind.
        gtk_container_remove(GTK_CONTAINER(window_.widget()), widget);
        evaluateJavaScript(kParkScript);
        (void)view_.release();
        return;
    }
    discardView(view_.release(), handlerName_);
}

void GtkWebViewImpl::makeView(GtkWebViewImpl* related) {
    configureEngineOnce();
    const std::string signal = "script-message-received::" + handlerName_;
    contentManager_.reset(webkit_user_content_manager_new());
    // Connected before registering, so no early message is missed.
    g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(contentManager_.get(),
                                                                handlerName_.c_str());
    countWhileAlive(G_OBJECT(contentManager_.get()), liveObjects().contentManagers);
    ++liveObjects().scriptHandlers;
    // A related view shares its relative's web process, so it paints at
    // once; the content manager stays its own.
    GtkWidget* created = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "user-content-manager", contentManager_.get(), "related-view",
        related ? related->widget() : nullptr, "default-content-security-policy", kPagePolicy,
        nullptr));
    view_ = GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(created));
    countWhileAlive(G_OBJECT(created), liveObjects().webViews);
    // A dialog's fields still take dropped text; the board's drops are
    // taken by its window (receiveDrops).
    guardView(view_.get(), related != nullptr);
    fillWindow();
}

void GtkWebViewImpl::adoptKept(WebKitWebView* view) {
    view_.reset(view);
    // Its manager has the handler registered already.
    contentManager_ =
        GObjectPtr<WebKitUserContentManager>::ref(webkit_web_view_get_user_content_manager(view));
    const std::string signal = "script-message-received::" + handlerName_;
    g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onScriptMessage), this);
    holdsPage_ = true;
    fillWindow();
}

void GtkWebViewImpl::fillWindow() {
    GtkWidget* widget = GTK_WIDGET(view_.get());
    if (related_) {
        // Its page is gone with its web process: not one to keep.
        g_signal_connect(widget, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self) {
                             static_cast<GtkWebViewImpl*>(self)->holdsPage_ = false;
                         }),
                         this);
    }
    // The window's only child: it fills the window and follows its size.
    gtk_container_add(GTK_CONTAINER(window_.widget()), widget);
    gtk_widget_show(widget);
    if (!related_) repaintWholeWindowOnMap(GTK_WIDGET(window_.widget()));
}

WebKitWebView* GtkWebViewImpl::ensureView() {
    if (!view_) makeView(relative_);
    return view_.get();
}

void GtkWebViewImpl::loadHTMLString(const std::string& html) {
    pageCanPost_ = html.find("messageHandlers") != std::string::npos;
    if (!related_) {
        run(html, false);
        return;
    }
    std::optional<DialogPage> page = splitDialogPage(html);
    if (page && !view_) {
        if (WebKitWebView* kept = takeKeptView(handlerName_, page->skeleton)) {
            adoptKept(kept);
            skeleton_ = std::move(page->skeleton);
            // Filled before the window shows, so its first paint is of this
            // dialog and whatever asks the page next finds it filled.
            run(fillScript(*page), true);
            showWhenPainted(kShownScript, true);
            return;
        }
    }
    ensureView();
    skeleton_ = page ? std::move(page->skeleton) : std::string();
    showWhenPainted(html, false);
}

void GtkWebViewImpl::showWhenPainted(std::string text, bool isScript) {
    GtkWidget* widget = GTK_WIDGET(view_.get());
    if (gtk_widget_get_mapped(widget)) {
        run(text, isScript);
        return;
    }
    // A dialog's page waits for the view's first paint. Run earlier, its
    // script selecting text (which sets the X selection) met WebKit's first
    // paint waiting on the same web process: both stood still for half a
    // second. The main view loads at once, so its web process starts early.
    pending_ = std::move(text);
    pendingIsScript_ = isScript;
    if (!waitingForPaint_) {
        waitingForPaint_ = true;
        g_signal_connect_after(widget, "draw", G_CALLBACK(onFirstPaint), this);
    }
}

void GtkWebViewImpl::run(const std::string& text, bool isScript) {
    if (isScript) {
        evaluateJavaScript(text);
        return;
    }
    holdsPage_ = true;
    webkit_web_view_load_html(view_.get(), text.c_str(), nullptr);
}

gboolean GtkWebViewImpl::onFirstPaint(GtkWidget* widget, cairo_t*, gpointer self) {
    auto* view = static_cast<GtkWebViewImpl*>(self);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onFirstPaint), self);
    view->waitingForPaint_ = false;
    std::string text = std::move(view->pending_);
    view->run(text, view->pendingIsScript_);
    return FALSE;
}

void GtkWebViewImpl::evaluateJavaScript(const std::string& script) {
    // Finished and its value dropped here: unfinished, each call's result is kept.
    webkit_web_view_evaluate_javascript(
        ensureView(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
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

void GtkWebViewImpl::receiveDrops(platform::DropReceiver* receiver) {
    dropReceiver_ = receiver;
    // A dialog's view keeps WebKit's own drop target for its fields.
    if (related_ || takesDrops_ || !receiver) return;
    takesDrops_ = true;
    takeDrops({GTK_WIDGET(window_.widget()), GTK_WIDGET(ensureView()),
               [this] { return dropReceiver_; },
               [this](const std::string& script, std::function<void(const std::string&)> done) {
                   evaluateWithResult(script, std::move(done));
               },
               [this](const std::string& script) { evaluateJavaScript(script); }});
}

void GtkWebViewImpl::postFromProgram(const std::string& bodyJson) {
    handler_.didReceiveScriptMessage(platform::ScriptMessage{bodyJson, id_});
}

void GtkWebViewImpl::evaluateWithResult(const std::string& script,
                                        std::function<void(const std::string&)> done) {
    using Done = std::function<void(const std::string&)>;
    auto* callback = new Done(std::move(done));
    webkit_web_view_evaluate_javascript(
        ensureView(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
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
    // Only our own page speaks for the program.
    if (!showsOwnPage(view->view_.get())) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Values JSON cannot express (undefined, functions) give no text: dropped.
    char* json = value ? jsc_value_to_json(value, 0) : nullptr;
    if (!json) return;
    view->handler_.didReceiveScriptMessage(platform::ScriptMessage{takeString(json), view->id_});
}

void GtkWebViewImpl::loadHTMLStringWithScript(const std::string& html,
                                              const std::string& startScript) {
    WebKitWebView* view = ensureView();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    // A start script belongs to one load: the one before is dropped first.
    webkit_user_content_manager_remove_all_scripts(manager);
    if (!startScript.empty()) {
        WebKitUserScript* script = webkit_user_script_new(
            startScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }
    loadHTMLString(html);
}

}  // namespace vantarel::gtk
