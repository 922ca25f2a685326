// Commands from the terminal handed to the running program: they act on the
// library the board shows, and a change is drawn and saved as the board's own.
#include <chrono>

#include "app/app_delegate.h"
#include "cli/command.h"
#include "launch/launch_notice.h"
#include "library/json_form.h"
#include "library/merge.h"

namespace vantarel {
namespace {

cli::Output failed(const std::string& why) { return {1, "", "vantarel: " + why + "\n"}; }

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string counted(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

cli::Output AppDelegate::runCommand(const cli::Command& command) {
    using Verb = cli::Command::Verb;
    // A question in the window holds a copy of what it is about; a change
    // under it would be lost or applied twice.
    if (isAsking() && (command.verb == Verb::Import || command.verb == Verb::Run))
        return failed("Vantarel is waiting for an answer in its window; answer it, then try again.");
    // A link or group dialog saves over what it showed; an import under it
    // would change that behind the user's back.
    if (command.verb == Verb::Import && dialogWindow && !shortcutDialogOpen_)
        return failed("a dialog is open in Vantarel's window; close it first, then try again.");
    switch (command.verb) {
        case Verb::List: {
            if (!command.query.empty()) {
                std::string query;
                for (const auto& word : command.query) query += (query.empty() ? "" : " ") + word;
                return {0, cli::rankedText(search::rankEntries(query, groups, applicationsNow(),
                                                               launchHistory_.scores(secondsNow()))),
                        ""};
            }
            if (!command.json) return {0, cli::listText(groups), ""};
            auto bytes = encodeLibrary(groups);
            if (!bytes) return failed("a text in the library is not valid UTF-8.");
            return {0, std::move(*bytes), ""};
        }
        case Verb::Run: {
            const Applications apps = applicationsNow();
            const auto chosen = cli::chooseEntry(command.query, groups, apps, launchHistory_.scores(secondsNow()));
            if (auto* refused = std::get_if<cli::Output>(&chosen)) return *refused;
            // Copies: starting a program must not depend on the library staying put.
            const search::Hit& hit = std::get<search::Hit>(chosen);
            QuickLink link = hit.link ? *hit.link : appLink(*hit.app);
            const std::string historyKey = hit.link ? link.id : appHistoryKey(hit.app->id);
            link.title = cli::hitTitle(hit);
            // A Shell command that fails later is told as after a click, and
            // on the terminal when it waits for the end.
            std::weak_ptr<AppDelegate> weak = weak_from_this();
            auto onFailedExit = [weak, title = link.title, tell = command.tellFailedEnd](
                                    const platform::ExitReport& report) {
                if (auto self = weak.lock()) self->tellUser(exitNotice(title, report));
                if (tell) tell(cli::failedEndText(title, report));
            };
            const auto outcome = cli::startLink(link, platform_.launcher, platform_.host, onFailedExit);
            if (!outcome.started)
                return failed("could not start \u201C" + link.title + "\u201D: " + outcome.error);
            launchStarted(historyKey);
            return {0, "Started \u201C" + link.title + "\u201D\n", ""};
        }
        case Verb::Export: {
            if (auto refused = cli::exportRefused(command, platform_.files)) return *refused;
            auto bytes = encodeLibrary(groups);
            if (!bytes) return failed("the library was not exported: a text in it is not valid UTF-8.");
            const auto written = platform_.files.writeFile(command.file, *bytes);
            if (!written.ok)
                return failed("the library was not exported to " + command.file + ": " + written.error);
            return {0, "Exported " + counted(groups.size(), "group") + " to " + command.file + "\n", ""};
        }
        case Verb::Import:
            break;
    }
    const auto addBookmarks = [this](std::variant<Bookmarks, cli::Output> got) -> cli::Output {
        if (auto* refused = std::get_if<cli::Output>(&got)) return *refused;
        if (auto why = platform_.preferences.writeBlocked()) return failed(*why);
        return {0, cli::bookmarksImportedText(addBookmarksToBoard(std::get<Bookmarks>(got))), ""};
    };
    if (!command.browser.empty())
        return addBookmarks(cli::browserBookmarks(command, platform_.files, platform_.host));
    const auto read = platform_.files.readFile(command.file);
    if (read.state != platform::ReadOutcome::State::Ok) return cli::fileNotRead(command.file, read);
    auto imported = decodeLibrary(read.bytes);
    if (!imported) return addBookmarks(cli::fileBookmarks(command, read.bytes, platform_.files));
    if (auto why = platform_.preferences.writeBlocked()) return failed(*why);
    const std::size_t count = imported->size();
    Library before = groups;
    if (!command.replace) {
        mergeInto(groups, std::move(*imported), visibleBoard());
        commitChange(std::move(before), Redraw::Yes,
                     Notice{Notice::Kind::Info, "Added " + counted(count, "group"), ""});
        return {0, cli::importedText(count, false, ""), ""};
    }
    auto kept = keepStoredAside();
    if (!kept) return failed("nothing was replaced: the current library could not be kept aside first.");
    groups = std::move(*imported);
    commitChange(std::move(before), Redraw::Yes,
                 Notice{Notice::Kind::Info, "Replaced the library with " + counted(count, "group"),
                        kept->empty() ? "" : "The one before was kept as " + *kept + "."});
    return {0, cli::importedText(count, true, *kept), ""};
}

}  // namespace vantarel
