#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantarel {

// Preference key of the stored launch history.
inline constexpr const char* kLaunchHistoryKey = "launch-history";

// When each link was last run, kept apart from the library so that the stored
// and exported library never change for it. Feeds the find box's ranking:
// links run often and lately come first among equal matches.
class LaunchHistory {
public:
    // Runs kept per link, newest last.
    static constexpr std::size_t kKeptRuns = 10;

    // Nothing when `text` is not a history this program wrote.
    static std::optional<LaunchHistory> decode(std::string_view text);
    std::string encode() const;

    // `now` and every time here are seconds since the epoch.
    void record(const std::string& linkId, std::int64_t now);
    // How often and how lately the link ran: 0 for never, more for each run,
    // a run counting less the longer ago it was.
    double score(const std::string& linkId, std::int64_t now) const;
    std::map<std::string, double> scores(std::int64_t now) const;
    // Drops links the library no longer has; true when any went.
    bool keepOnly(const std::set<std::string>& linkIds);

    bool empty() const { return runs_.empty(); }

private:
    std::map<std::string, std::vector<std::int64_t>> runs_;
};

}  // namespace vantarel
