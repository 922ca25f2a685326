#include "platform/gtk/gtk_kept_pages.h"

#include <string_view>
#include <utility>
#include <vector>

#include "board/notice.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {

namespace {

constexpr std::string_view kDataOpen = R"(<script type="application/json" id="dialog-data">)";
constexpr std::string_view kDataClose = "</script>";
// A template edited while the program runs makes a new skeleton: the oldest
// kept page goes rather than one more staying for good.
constexpr std::size_t kMostKept = 4;

struct KeptView {
    WebKitWebView* view;  // one reference of ours
    std::string handlerName;
    std::string skeleton;
};

std::vector<KeptView>& kept() {
    static std::vector<KeptView> views;
    return views;
}

// A page whose web process ended is gone: the view is no use kept.
void onKeptViewEnded(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
    auto& views = kept();
    for (auto it = views.begin(); it != views.end(); ++it) {
        if (it->view != view) continue;
        KeptView ended = std::move(*it);
        views.erase(it);
        g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onKeptViewEnded),
                                             nullptr);
        discardView(ended.view, ended.handlerName);
        return;
    }
}

}  // namespace

std::optional<DialogPage> splitDialogPage(const std::string& html) {
    const std::size_t open = html.find(kDataOpen);
    if (open == std::string::npos) return std::nullopt;
    const std::size_t start = open + kDataOpen.size();
    const std::size_t end = html.find(kDataClose, start);
    if (end == std::string::npos || html.find(kDataOpen, end) != std::string::npos)
        return std::nullopt;
    return DialogPage{html.substr(0, start) + html.substr(end), html.substr(start, end - start)};
}

std::string fillScript(const std::string& values) {
    return "fillDialog(" + scriptLiteral(values) + ")";
}

WebKitWebView* takeKeptView(const std::string& handlerName, const std::string& skeleton) {
    auto& views = kept();
    for (auto it = views.begin(); it != views.end(); ++it) {
        if (it->handlerName == handlerName && it->skeleton == skeleton) {
            WebKitWebView* view = it->view;
            views.erase(it);
            g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(onKeptViewEnded),
                                                 nullptr);
            return view;
        }
    }
    return nullptr;
}

bool keepView(WebKitWebView* view, const std::string& handlerName, const std::string& skeleton) {
    auto& views = kept();
    for (const auto& held : views) {
        if (held.handlerName == handlerName && held.skeleton == skeleton) return false;
    }
    if (views.size() >= kMostKept) {
        KeptView oldest = std::move(views.front());
        views.erase(views.begin());
        discardView(oldest.view, oldest.handlerName);
    }
    views.push_back({view, handlerName, skeleton});
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onKeptViewEnded), nullptr);
    return true;
}

void discardView(WebKitWebView* view, const std::string& handlerName) {
    // Left registered, the handler outlives its manager in WebKit.
    webkit_user_content_manager_unregister_script_message_handler(
        webkit_web_view_get_user_content_manager(view), handlerName.c_str());
    --liveObjects().scriptHandlers;
    // Destroyed, not only taken out of its window: the page closes (and the
    // shared web process lets go of it) whoever else still holds the view.
    gtk_widget_destroy(GTK_WIDGET(view));
    g_object_unref(view);
}

}  // namespace vantarel::gtk
