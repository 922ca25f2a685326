// Commands from the terminal when no program runs: straight on the stored
// library, through the same preferences store the program writes with.
#include "cli/command.h"
#include "launch/applications.h"
#include "launch/launch_history.h"
#include "library/json_form.h"
#include "library/merge.h"
#include "library/store.h"

namespace vantarel::cli {
namespace {

Output failed(const std::string& why) { return {1, "", "vantarel: " + why + "\n"}; }

std::string counted(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// `done` is the success answer made ready by the caller, and it is returned only once the store
// has accepted the bytes. Encoding comes first, so a text that is not valid UTF-8 leaves the
// stored library untouched.
Output write(Store& store, const Library& library, Output done) {
    const auto bytes = encodeLibrary(library);
    if (!bytes) return failed("the library was not saved: a text in it is not valid UTF-8.");
    const auto written = store.preferences.setData(kLibraryKey, *bytes);
    if (!written.ok) return failed("the library could not be saved: " + written.error);
    return done;
}

// Absent and unreadable are kept apart: with nothing stored the history starts empty and may be
// saved, while data that cannot be read gives no history, so runEntry does not write over it.
std::optional<LaunchHistory> storedHistory(Store& store) {
    const auto stored = store.preferences.readData(kLaunchHistoryKey);
    if (stored.state == platform::ReadOutcome::State::Absent) return LaunchHistory();
    if (stored.state == platform::ReadOutcome::State::Ok) return LaunchHistory::decode(stored.bytes);
    return std::nullopt;
}

// The history is used twice: its scores help to choose the entry, and the start is recorded in it
// afterwards. Without a readable history the ranking goes on with no scores.
Output runEntry(const Command& command, const Library& library, Store& store) {
    auto& prefs = store.preferences;
    std::optional<LaunchHistory> history = storedHistory(store);
    const auto apps = store.applications ? store.applications() : std::vector<platform::InstalledApp>();
    const auto chosen = chooseEntry(command.query, library, apps,
                                    history ? history->scores(store.now) : std::map<std::string, double>());
    if (auto* refused = std::get_if<Output>(&chosen)) return *refused;
    const search::Hit& hit = std::get<search::Hit>(chosen);
    const std::string title = hitTitle(hit);
    // No board to tell a failed Shell command in: the terminal, which waits.
    std::function<void(const platform::ExitReport&)> onFailedExit;
    // The callback holds its own copies of the title and of tellFailedEnd, because the program may
    // end after this function has returned. When the caller cannot wait, it stays empty.
    if (command.tellFailedEnd)
        onFailedExit = [title, tell = command.tellFailedEnd](const platform::ExitReport& report) {
            tell(failedEndText(title, report));
        };
    const auto outcome = startHit(hit, store.launcher, store.host, std::move(onFailedExit));
    // Returning here keeps a start that failed out of the history.
    if (!outcome.started) return failed("could not start \u201C" + title + "\u201D: " + outcome.error);
    // A history this program cannot read is left for the program to keep aside.
    if (history && !prefs.writeBlocked()) {
        // The program is already running by now, so the result of saving is dropped and the
        // command still ends with 0. The key is the link's id or one made from the application's
        // id, the same choice the running board makes.
        history->record(hit.link ? hit.link->id : appHistoryKey(hit.app->id), store.now);
        history->keepOnly(historyKeys(library, apps));
        (void)prefs.setData(kLaunchHistoryKey, history->encode());
    }
    return {0, "Started \u201C" + title + "\u201D\n", ""};
}

// The words are joined by single spaces as chooseEntry joins them, and the same scores are used,
// so the first line is the best match `run` would weigh. Nothing is recorded, as nothing is
// started.
Output listMatches(const Command& command, const Library& library, Store& store) {
    const std::optional<LaunchHistory> history = storedHistory(store);
    const auto apps = store.applications ? store.applications() : std::vector<platform::InstalledApp>();
    std::string query;
    for (const auto& word : command.query) query += (query.empty() ? "" : " ") + word;
    return {0, rankedText(search::rankEntries(query, library, apps,
                                              history ? history->scores(store.now)
                                                      : std::map<std::string, double>())),
            ""};
}

// `library` is a copy, so a refusal leaves nothing to undo. A bookmark source that failed is
// reported before a blocked store.
Output addBookmarks(std::variant<Bookmarks, Output> got, Library library, Store& store) {
    if (auto* refused = std::get_if<Output>(&got)) return *refused;
    if (auto why = store.preferences.writeBlocked()) return failed(*why);
    const auto counts = vantarel::addBookmarks(library, std::get<Bookmarks>(got));
    const Output done{0, bookmarksImportedText(counts), ""};
    // When no link was added the store is not written; the counts are still printed.
    return counts.links ? write(store, library, done) : done;
}

// `stored`: something is stored; `readable`: it is a library (else it is kept as unreadable).
Output import(const Command& command, Library library, bool stored, bool readable, Store& store) {
    // This must come before the file is read: parseCommand leaves the file empty when a browser is
    // given.
    if (!command.browser.empty())
        return addBookmarks(browserBookmarks(command, store.files, store.host), std::move(library), store);
    const auto read = store.files.readFile(command.file);
    if (read.state != platform::ReadOutcome::State::Ok) return fileNotRead(command.file, read);
    // A library backup is tried first; only bytes that are none are looked at as bookmarks.
    auto imported = decodeLibrary(read.bytes);
    // An unreadable library gets here only with --replace, and `library` is then empty. Adding to
    // it and saving would lose what is stored, so bookmarks are refused with the library as the
    // reason.
    if (!imported) {
        // Bookmarks need a library to go into.
        if (!readable && bookmarkFormatOf(read.bytes))
            return failed("your library could not be read, so no bookmarks can be added to it.");
        return addBookmarks(fileBookmarks(command, read.bytes, store.files), std::move(library), store);
    }
    if (auto why = store.preferences.writeBlocked()) return failed(*why);
    // Counted now, because the merge below moves the groups out of `imported`.
    const std::size_t count = imported->size();
    // A merge has a readable library to go into, or an empty one if nothing was stored, since
    // runOnStore lets an unreadable one pass only for --replace.
    if (!command.replace) {
        mergeInto(library, std::move(*imported));
        return write(store, library, {0, importedText(count, false, ""), ""});
    }
    std::string keptAs;
    // The old library is kept aside before the new one is written, and a failure there stops the
    // import with the stored data unchanged. With nothing stored there is nothing to keep, and the
    // message names no copy.
    if (stored) {
        auto where = store.preferences.keepAside(
            kLibraryKey, readable ? platform::Aside::BeforeReplace : platform::Aside::Unreadable);
        if (!where)
            return failed("nothing was replaced: the current library could not be kept aside first.");
        keptAs = *where;
    }
    return write(store, *imported, {0, importedText(count, true, keptAs), ""});
}

}  // namespace

// The library is read once, with three results: nothing stored counts as an empty library, bytes
// that decode are used, and anything else leaves `library` unset with the reason in `unreadable`.
Output runOnStore(const Command& command, Store& store) {
    const auto read = store.preferences.readData(kLibraryKey);
    const bool stored = read.state != platform::ReadOutcome::State::Absent;
    std::optional<Library> library;
    std::string unreadable = read.reason;
    if (read.state == platform::ReadOutcome::State::Absent) library = Library();
    if (read.state == platform::ReadOutcome::State::Ok) {
        library = decodeLibrary(read.bytes);
        if (!library) unreadable = "it is not a library this program can read.";
    }
    // An unreadable library may only be replaced, and is kept aside first.
    if (!library && !(command.verb == Command::Verb::Import && command.replace))
        return failed("your library could not be read: " + unreadable);

    // Past the check above, only an import with --replace can have no library, so the other cases
    // may dereference it and Import passes an empty one along with the two flags.
    switch (command.verb) {
        case Command::Verb::List:
            if (!command.query.empty()) return listMatches(command, *library, store);
            if (!command.json) return {0, listText(*library), ""};
            // Prints the stored bytes as they are, without encoding them again; "[]" is the empty
            // library when nothing is stored.
            return {0, stored ? read.bytes : "[]", ""};
        case Command::Verb::Run:
            return runEntry(command, *library, store);
        case Command::Verb::Export: {
            // Asked before anything is encoded or written, so a refusal leaves the file as it was.
            if (auto refused = exportRefused(command, store.files)) return *refused;
            // Written from the decoded library, not copied from the stored bytes as `list --json`
            // does.
            const auto bytes = encodeLibrary(*library);
            if (!bytes) return failed("the library was not exported: a text in it is not valid UTF-8.");
            const auto written = store.files.writeFile(command.file, *bytes);
            if (!written.ok)
                return failed("the library was not exported to " + command.file + ": " + written.error);
            return {0, "Exported " + counted(library->size(), "group") + " to " + command.file + "\n", ""};
        }
        case Command::Verb::Import:
            return import(command, library.value_or(Library()), stored, library.has_value(), store);
    }
    // Reached only if the verb holds none of the four values, since each case returns.
    return failed("unknown command");
}

}  // namespace vantarel::cli
