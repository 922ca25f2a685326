/*
 * Writes the library to a file the user picks, and reads such a file back to replace the library
 * or be added to it. An import tries the bytes as a library backup first, and as bookmarks only
 * when that fails; bookmarks go to the board without a question. Both backup choices end in
 * commitChange, which is handed the library as it was before while groups already holds the new
 * state. A replacement goes ahead only once the stored library has been kept aside.
 */
#include "library/backup.h"

#include "app/app_delegate.h"
#include "library/bookmark_files.h"
#include "library/bookmark_import.h"
#include "library/json_form.h"
#include "library/merge.h"

namespace vantarel {
namespace {

// Adds a plain "s" for any number but one: 0 gives "0 groups", 1 gives "1 group". It suits only
// words with that plural.
std::string counted(std::size_t n, const char* thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

std::size_t linkCount(const Library& library) {
    std::size_t links = 0;
    for (const LinkGroup& group : library) links += group.links.size();
    return links;
}

}  // namespace

void AppDelegate::exportData() {
    platform::SavePanelOptions options;
    options.allowedContentTypes = {platform::ContentType::Json};
    options.nameFieldStringValue = kBackupFileName;
    auto path = runSavePanel(options);
    if (!path) return;
    // Encoding comes before writing: when it gives nothing, writeFile is not called and the chosen
    // file is not touched.
    auto bytes = encodeLibrary(groups);
    auto outcome = bytes ? platform_.files.writeFile(*path, *bytes)
                         : platform::WriteOutcome{false, "A text in it is not valid UTF-8.", {}};
    if (!outcome.ok) {
        tellUser({Notice::Kind::Error, "The library was not exported to " + *path, outcome.error});
        return;
    }
    tellUser({Notice::Kind::Info,
              "Exported " + counted(groups.size(), "group") + " to " + *path, ""});
}

void AppDelegate::importData() {
    platform::OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    options.allowedContentTypes = {platform::ContentType::Importable};
    auto path = runOpenPanel(options);
    if (!path) return;
    auto read = platform_.files.readFile(*path);
    if (read.state != platform::ReadOutcome::State::Ok) {
        tellUser({Notice::Kind::Error, "Could not read " + *path,
                  read.state == platform::ReadOutcome::State::Absent ? "The file is not there."
                                                                     : read.reason});
        return;
    }
    // Decided before the question: exactly this copy is applied after it.
    std::string problem;
    auto imported = decodeLibrary(read.bytes, problem);
    if (!imported) {
        // Bookmarks are only ever added: no question to ask, and Undo takes them back.
        std::string bookmarkProblem;
        if (auto bookmarks = bookmarksOfFile(*path, read.bytes, platform_.files, bookmarkProblem)) {
            addBookmarksToBoard(*bookmarks);
            return;
        }
        // The bookmark reader's reason takes over only when the bytes have a known bookmark
        // format; otherwise the one from decodeLibrary stays.
        if (bookmarkFormatOf(read.bytes)) problem = bookmarkProblem;
        tellUser({Notice::Kind::Error, "Nothing was imported",
                  *path + " is not a library backup or bookmark file this program can read." +
                      (problem.empty() ? "" : " " + problem)});
        return;
    }

    platform::AlertOptions alert;
    alert.messageText = "Import Data";
    alert.informativeText = "Replace all existing data with imported data? (" +
                            std::to_string(imported->size()) + " groups found)";
    alert.buttons = {"Replace All", "Merge (Add)", "Cancel"};
    alert.defaultButton = 1;  // Return adds; replacing takes a deliberate click
    const int answer = runAlert(alert);
    // Answers are positions in alert.buttons: 0 replaces, 1 merges, and anything else leaves the
    // library as it is.
    if (answer == 1) {
        // Copied, not moved, because mergeInto adds to groups in place. The count is taken now,
        // since imported is moved from in the merge.
        Library before = groups;
        const std::size_t added = imported->size();
        mergeInto(groups, std::move(*imported), visibleBoard());
        commitChange(std::move(before), Redraw::Yes,
                     Notice{Notice::Kind::Info, "Added " + counted(added, "group"), ""});
        return;
    }
    if (answer != 0) return;

    // An empty backup put over a library with groups gets a second question, with Cancel as the
    // default. When the library is empty too there is nothing to lose, so the question is skipped.
    if (imported->empty() && !groups.empty()) {
        platform::AlertOptions confirm;
        confirm.messageText = "Remove all " + counted(groups.size(), "group") + " and " +
                              counted(linkCount(groups), "link") + "?";
        confirm.informativeText = "The backup holds no groups: the library will be left empty.";
        confirm.buttons = {"Replace with Nothing", "Cancel"};
        confirm.defaultButton = 1;
        if (runAlert(confirm) != 0) return;
    }
    // Must come before groups is moved from, so that a failure can return with the library
    // untouched. An empty name still counts as success; the notice then leaves out where the old
    // library went.
    auto kept = keepStoredAside();
    if (!kept) {
        tellUser({Notice::Kind::Error, "Nothing was replaced",
                  "The current library could not be kept aside first, so it was left as it is."});
        return;
    }
    Library before = std::move(groups);
    groups = std::move(*imported);
    commitChange(std::move(before), Redraw::Yes,
                 Notice{Notice::Kind::Info,
                        "Replaced the library with " + counted(groups.size(), "group"),
                        kept->empty() ? "" : "The one before was kept as " + *kept + "."});
}

}  // namespace vantarel
