// What `run` and `list QUERY` find: links and installed applications,
// ranked as the board's find box ranks them.
#include "cli/command.h"
#include "launch/applications.h"
#include "launch/launch_plan.h"

namespace vantarel::cli {
namespace {

std::string curlyQuoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// A hit without a group is shown as an application.
std::string whereOf(const search::Hit& hit) { return hit.group ? hit.group->title : "Application"; }

}  // namespace

// A hit with neither link nor application gives an empty title.
std::string hitTitle(const search::Hit& hit) {
    if (hit.link) return hit.link->title;
    return hit.app ? hit.app->name : std::string();
}

std::variant<search::Hit, Output> chooseEntry(const std::vector<std::string>& query,
                                              const Library& library,
                                              const std::vector<platform::InstalledApp>& apps,
                                              const std::map<std::string, double>& scores) {
    const std::string text = joined(query);
    const auto hits = search::rankEntries(text, library, apps, scores);
    // Returning here also makes hits[0] below valid.
    if (hits.empty())
        return Output{1, "", "vantarel: no link or application matches " + curlyQuoted(text) + "\n"};
    // Equal to the best but for board order: the find box would show them in
    // an order the user did not choose, so only an exact title decides.
    std::vector<const search::Hit*> best;
    // The hits come best first, so the equals stand together at the front and the first difference
    // ends the search. With top, sum and launch of (9, 12, 1), (9, 12, 1) and (9, 11, 1), `best`
    // holds the first two.
    for (const auto& hit : hits) {
        if (hit.top != hits[0].top || hit.sum != hits[0].sum || hit.launch != hits[0].launch) break;
        best.push_back(&hit);
    }
    if (best.size() == 1) return *best[0];
    // Only the tied hits are tried, in ranked order, so if two of them have the exact title the
    // earlier one is taken.
    const auto words = search::queryWords(text);
    for (const auto* hit : best)
        if (search::isExactTitle(words, *hit)) return *hit;
    Output out{kAmbiguous, "", "vantarel: " + std::to_string(best.size()) + " matches for " +
                                   curlyQuoted(text) + " are equally good:\n"};
    // The group is printed beside the title so that links with the same title can be told apart.
    for (const auto* hit : best) out.err += "  " + hitTitle(*hit) + "\t" + whereOf(*hit) + "\n";
    return out;
}

platform::LaunchOutcome startHit(const search::Hit& hit, platform::Launcher& launcher,
                                 const platform::HostInfo& host,
                                 std::function<void(const platform::ExitReport&)> onFailedExit) {
    // An application is first turned into an App link, so both kinds start through startLink and
    // fail with the same kind of outcome.
    if (hit.link) return startLink(*hit.link, launcher, host, std::move(onFailedExit));
    if (!hit.app) return {false, 0, "Nothing was found to start."};
    return startLink(appLink(*hit.app), launcher, host, std::move(onFailedExit));
}

// Each line has four columns parted by tabs. No hits give empty text, which listMatches still
// returns with status 0, unlike chooseEntry, where no match is a failure.
std::string rankedText(const std::vector<search::Hit>& hits) {
    std::string out;
    for (const auto& hit : hits) {
        if (hit.link) {
            out += hit.link->title + "\t" + whereOf(hit) + "\t" + hit.link->actionType + "\t" +
                   hit.link->payload + "\n";
        } else if (hit.app) {
            out += hit.app->name + "\t" + whereOf(hit) + "\tApp\t" + appLink(*hit.app).payload + "\n";
        }
    }
    return out;
}

}  // namespace vantarel::cli
