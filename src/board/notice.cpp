#include "board/notice.h"

#include <algorithm>
#include <utility>

#include "app/app_delegate.h"

namespace vantarel {

// ASCII-only JSON is a valid script literal; bytes that are not UTF-8 (a
// child's error output may hold any) become U+FFFD instead of failing.
std::string scriptLiteral(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string noticeScript(const Notice& notice) {
    nlohmann::json body = {{"kind", notice.kind == Notice::Kind::Error ? "error" : "info"},
                           {"title", notice.title},
                           {"detail", notice.detail}};
    if (!notice.id.empty()) body["id"] = notice.id;
    if (notice.action)
        body["action"] = {{"label", notice.action->label}, {"message", notice.action->message}};
    if (notice.persistent) body["persistent"] = true;
    return "showNotice(" + scriptLiteral(body) + ")";
}

std::string withdrawNoticeScript(const std::string& id) {
    return "hideNotice(" + scriptLiteral(id) + ")";
}

std::string healthScript(const platform::HealthReport& report) {
    nlohmann::json marks = nlohmann::json::object();
    for (const auto& [linkId, reason] : report) marks.emplace(linkId, reason);  // first one stays
    // Read by JSON.parse from one string: a big library's marks as an object
    // literal cost the page's script engine several times the time and memory.
    return "setHealth(JSON.parse(" + scriptLiteral(scriptLiteral(marks)) + "))";
}

void AppDelegate::tellUser(const Notice& notice) {
    if (mainWindow && mainWindow->isVisible() && webView) {
        showInBoard(notice);
        return;
    }
    platform_.notifications.send(notice.title, notice.detail);
}

void AppDelegate::showInBoard(const Notice& notice) {
    if (webView && boardReady_) {
        webView->evaluateJavaScript(noticeScript(notice));
        return;
    }
    // A page that is still loading would drop the call; it waits for the page.
    if (!notice.id.empty())
        std::erase_if(heldNotices_, [&](const Notice& held) { return held.id == notice.id; });
    heldNotices_.push_back(notice);
}

void AppDelegate::withdrawNotice(const std::string& id) {
    std::erase_if(heldNotices_, [&](const Notice& held) { return held.id == id; });
    if (webView && boardReady_) webView->evaluateJavaScript(withdrawNoticeScript(id));
}

void AppDelegate::boardPageReady() {
    if (boardReady_ || !webView) return;
    boardReady_ = true;
    sentHealth_.reset();  // a new page, with no marks yet
    auto held = std::exchange(heldNotices_, {});
    for (const auto& notice : held) webView->evaluateJavaScript(noticeScript(notice));
    sendLaunchScores();
    sendBoardMenu();
    applicationsPageReady();
    restoreBoardFocus();
}

}  // namespace vantarel
