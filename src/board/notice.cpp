#include "board/notice.h"

#include <nlohmann/json.hpp>

#include "app/app_delegate.h"

namespace vantarel {
namespace {

// ASCII-only JSON is a valid script literal; bytes that are not UTF-8 (a
// child's error output may hold any) become U+FFFD instead of failing.
std::string scriptLiteral(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string noticeScript(const Notice& notice) {
    const nlohmann::json body = {{"kind", notice.kind == Notice::Kind::Error ? "error" : "info"},
                                 {"title", notice.title},
                                 {"detail", notice.detail}};
    return "showNotice(" + scriptLiteral(body) + ")";
}

std::string healthScript(const platform::HealthReport& report) {
    nlohmann::json marks = nlohmann::json::object();
    for (const auto& [linkId, reason] : report) marks.emplace(linkId, reason);  // first one stays
    return "setHealth(" + scriptLiteral(marks) + ")";
}

void AppDelegate::tellUser(const Notice& notice) {
    if (mainWindow && mainWindow->isVisible() && webView) {
        webView->evaluateJavaScript(noticeScript(notice));
        return;
    }
    platform_.notifications.send(notice.title, notice.detail);
}

}  // namespace vantarel
