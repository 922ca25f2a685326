/*
 * Remembers recent run times per link and turns them into ranking scores. Times enter through
 * record or decode, and both drop the oldest beyond kKeptRuns. encode writes the JSON form that
 * decode reads back, and score adds up one weight for each remembered run.
 */
#include "launch/launch_history.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantarel {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;

// A run's weight by its age: recent runs count most, old ones still a little.
double weight(std::int64_t age) {
    // The limits are exclusive: a run exactly four days old weighs 70. Runs aged 1, 10 and 40 days
    // score 100 + 70 + 30 = 200.
    if (age < 4 * kDay) return 100;
    if (age < 14 * kDay) return 70;
    if (age < 31 * kDay) return 50;
    if (age < 90 * kDay) return 30;
    return 10;
}

}  // namespace

std::optional<LaunchHistory> LaunchHistory::decode(std::string_view text) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which fails the
    // is_object test below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("runs") || !json["runs"].is_object())
        return std::nullopt;
    LaunchHistory history;
    for (const auto& [linkId, times] : json["runs"].items()) {
        if (!times.is_array()) return std::nullopt;
        std::vector<std::int64_t> kept;
        for (const auto& time : times) {
            if (!time.is_number_integer()) return std::nullopt;
            kept.push_back(time.get<std::int64_t>());
        }
        // Sorting puts the oldest times in front, so the trim below removes those and record can
        // go on appending.
        std::sort(kept.begin(), kept.end());
        if (kept.size() > kKeptRuns) kept.erase(kept.begin(), kept.end() - kKeptRuns);
        if (!kept.empty()) history.runs_[linkId] = std::move(kept);
    }
    return history;
}

std::string LaunchHistory::encode() const {
    nlohmann::json runs = nlohmann::json::object();
    for (const auto& [linkId, times] : runs_) runs[linkId] = times;
    // The replace handler writes a substitute character for invalid UTF-8 in an id, where the
    // default handler would throw.
    return nlohmann::json{{"runs", runs}}.dump(-1, ' ', false,
                                               nlohmann::json::error_handler_t::replace);
}

void LaunchHistory::record(const std::string& linkId, std::int64_t now) {
    auto& times = runs_[linkId];
    times.push_back(now);
    // Dropping one entry suffices because each call adds one. The front is the oldest as long as
    // calls come with rising times.
    if (times.size() > kKeptRuns) times.erase(times.begin());
}

double LaunchHistory::score(const std::string& linkId, std::int64_t now) const {
    const auto found = runs_.find(linkId);
    if (found == runs_.end()) return 0;
    double total = 0;
    // A time later than `now`, as after the clock was set back, counts as age 0 and weighs 100.
    for (std::int64_t time : found->second) total += weight(std::max<std::int64_t>(0, now - time));
    return total;
}

std::map<std::string, double> LaunchHistory::scores(std::int64_t now) const {
    std::map<std::string, double> all;
    for (const auto& [linkId, times] : runs_) all[linkId] = score(linkId, now);
    return all;
}

bool LaunchHistory::keepOnly(const std::set<std::string>& linkIds) {
    return std::erase_if(runs_, [&](const auto& entry) { return !linkIds.count(entry.first); }) > 0;
}

}  // namespace vantarel
