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

constexpr std::string_view kFillMark = " data-fill=\"";

// Appends `text` to the page's skeleton with the content of each element
// marked with kFillMark taken out into its parts; false when an element has
// no end tag or a name comes twice with different markup.
bool takeParts(std::string_view text, DialogPage& page) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t mark = text.find(kFillMark, pos);
        if (mark == std::string_view::npos) break;
        const std::size_t nameStart = mark + kFillMark.size();
        const std::size_t nameEnd = text.find("\">", nameStart);
        const std::size_t open = text.rfind('<', mark);
        if (nameEnd == std::string_view::npos || open == std::string_view::npos) return false;
        const std::string_view tagText = text.substr(open + 1, mark - open - 1);
        const std::string_view tag = tagText.substr(0, tagText.find(' '));
        const std::size_t start = nameEnd + 2;
        const std::size_t end = text.find("</" + std::string(tag) + ">", start);
        if (tag.empty() || end == std::string_view::npos) return false;
        std::string name(text.substr(nameStart, nameEnd - nameStart));
        std::string markup(text.substr(start, end - start));
        bool known = false;
        for (const auto& [held, heldMarkup] : page.parts) {
            if (held != name) continue;
            if (heldMarkup != markup) return false;
            known = true;
        }
        if (!known) page.parts.emplace_back(std::move(name), std::move(markup));
        page.skeleton.append(text.substr(pos, start - pos));
        pos = end;
    }
    page.skeleton.append(text.substr(pos));
    return true;
}

}  // namespace

std::optional<DialogPage> splitDialogPage(const std::string& html) {
    const std::size_t open = html.find(kDataOpen);
    if (open == std::string::npos) return std::nullopt;
    const std::size_t start = open + kDataOpen.size();
    const std::size_t end = html.find(kDataClose, start);
    if (end == std::string::npos || html.find(kDataOpen, end) != std::string::npos)
        return std::nullopt;
    // The data element's own text is left alone: it may hold anything.
    const std::string_view text(html);
    DialogPage page;
    page.values = html.substr(start, end - start);
    if (!takeParts(text.substr(0, start), page) || !takeParts(text.substr(end), page))
        return std::nullopt;
    return page;
}

std::string fillScript(const DialogPage& page) {
    std::string parts = "{";
    for (const auto& [name, markup] : page.parts) {
        if (parts.size() > 1) parts += ",";
        parts += scriptLiteral(name) + ":" + scriptLiteral(markup);
    }
    parts += "}";
    return "fillDialog(" + scriptLiteral(page.values) + "," + parts + ")";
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

void discardKeptViews() {
    auto& views = kept();
    while (!views.empty()) {
        KeptView held = std::move(views.back());
        views.pop_back();
        g_signal_handlers_disconnect_by_func(held.view, reinterpret_cast<gpointer>(onKeptViewEnded),
                                             nullptr);
        discardView(held.view, held.handlerName);
    }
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
