#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/records.h"
#include "platform/app_index.h"

namespace vantarel {

using InstalledApp = platform::InstalledApp;
using Applications = std::vector<InstalledApp>;

// What changed between two readings of the installed applications.
struct ApplicationsChange {
    Applications upsert;              // new or changed, in the new reading's order
    std::vector<std::string> remove;  // ids gone
    bool empty() const { return upsert.empty() && remove.empty(); }
};

// The order the page and the command line rank equal matches in: by name
// (folded as the find box folds it), then by id. An id read twice keeps its
// first entry only.
void orderApplications(Applications& apps);
ApplicationsChange applicationsChange(const Applications& before, const Applications& after);

const InstalledApp* findApplication(const Applications& apps, const std::string& id);

// The launch history's key for an application started from the find box.
std::string appHistoryKey(const std::string& id);
inline constexpr const char* kAppHistoryPrefix = "app:";
// The launch history's keys worth keeping: every link's id, and each
// installed application's key. Only with the applications known: before,
// no application's runs are dropped.
std::set<std::string> historyKeys(const Library& library, const Applications& apps);

// The program's own address of an application's icon.
std::string appIconAddress(const std::string& id);

// The page calls: setApplications with every application, and
// changeApplications with a change. An application whose text is not valid
// UTF-8 is left out rather than failing the rest.
std::string setApplicationsScript(const Applications& apps);
std::string changeApplicationsScript(const ApplicationsChange& change);

// The "App" link that starts an application: its name as title, its entry id
// (without ".desktop", as the application chooser gives it) as payload, and
// no icon of its own, so the application's shows.
QuickLink appLink(const InstalledApp& app);

// What the find box's typed text becomes as a link: a web address (with a
// scheme, or a host name such as "example.com/docs") a "Chrome" link, an
// absolute or home path (or a file: address) a "Finder" link; nothing for
// any other text. Blanks around the text are dropped.
std::optional<QuickLink> typedLink(const std::string& text);

}  // namespace vantarel
