// Which links ran when, kept for the find box's ranking.
#include <chrono>

#include "app/app_delegate.h"

namespace vantarel {
namespace {

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void AppDelegate::loadLaunchHistory() {
    auto& preferences = platform_.preferences;
    const auto read = preferences.readData(kLaunchHistoryKey);
    historyWritable_ = true;
    if (read.state == platform::ReadOutcome::State::Absent) return;
    if (read.state == platform::ReadOutcome::State::Ok) {
        if (auto history = LaunchHistory::decode(read.bytes)) {
            launchHistory_ = std::move(*history);
            return;
        }
    }
    // Not ours to throw away: kept aside first, else left alone for this run.
    historyWritable_ =
        preferences.keepAside(kLaunchHistoryKey, platform::Aside::Unreadable).has_value();
}

void AppDelegate::launchHistorySaved(const platform::WriteOutcome& outcome) {
    if (outcome.ok || std::exchange(historyFailTold_, true)) return;
    tellUser({Notice::Kind::Info, "Vantarel could not note which links you run",
              "The find box ranks links without it. " + outcome.error});
}

void AppDelegate::sendLaunchScores() {
    if (!webView || !boardReady_) return;
    nlohmann::json scores = nlohmann::json::object();
    for (const auto& [linkId, score] : launchHistory_.scores(secondsNow())) scores[linkId] = score;
    // Pages without a find box that ranks have no such function.
    webView->evaluateJavaScript("window.setLaunchScores && setLaunchScores(" +
                                scriptLiteral(scores) + ")");
}

void AppDelegate::linkStarted(const std::string& linkId) { launchStarted(linkId); }

void AppDelegate::launchStarted(const std::string& key) {
    if (historyWritable_) {
        launchHistory_.record(key, secondsNow());
        // Until the applications are known, none of their runs is dropped.
        if (applications_) launchHistory_.keepOnly(historyKeys(groups, *applications_));
        historySaves_.save([this] {
            return [text = launchHistory_.encode()] { return platform::Encoded{text, ""}; };
        });
        sendLaunchScores();
    }
    if (settings_.hideAfterLaunch() && mainWindow && mainWindow->isVisible()) mainWindow->orderOut();
}

}  // namespace vantarel
