// Bookmarks from the terminal: `vantarel import --browser NAME`, and a
// bookmark file given to `vantarel import FILE`.
#include <algorithm>

#include "cli/command.h"
#include "library/bookmark_files.h"
#include "library/browser_profiles.h"

namespace vantarel::cli {
namespace {

Output failed(const std::string& why) { return {1, "", "vantarel: " + why + "\n"}; }

}  // namespace

// The name is matched by id against the browsers found under this host's home folder. One that
// parseCommand knows can therefore still fail here, with status 1 and the labels of those that
// were found.
std::variant<Bookmarks, Output> browserBookmarks(const Command& command, platform::Files& files,
                                                 const platform::HostInfo& host) {
    const auto browsers = findBrowsers(browserHomeOf(host));
    const auto it = std::find_if(browsers.begin(), browsers.end(),
                                 [&](const Browser& b) { return b.id == command.browser; });
    if (it == browsers.end()) {
        const std::string found = browserLabels(browsers);
        return failed("no bookmarks of " + command.browser + " were found in your home folder" +
                      (found.empty() ? "." : "; found those of: " + found + "."));
    }
    // A failed read is told with the label it came back with.
    auto read = readBrowserBookmarks(*it, command.profile, files);
    if (!read.bookmarks) return failed("nothing was imported from " + read.label + ": " + read.error);
    return std::move(*read.bookmarks);
}

std::variant<Bookmarks, Output> fileBookmarks(const Command& command, const std::string& bytes,
                                              platform::Files& files) {
    std::string problem;
    // `problem` tells two failures apart: left empty, the file is reported as neither backup nor
    // bookmark file; filled, its text ends the message.
    auto bookmarks = bookmarksOfFile(command.file, bytes, files, problem);
    if (!bookmarks) {
        if (problem.empty()) return notABackup(command.file);
        return failed("nothing was imported: " + command.file + " could not be read as bookmarks. " + problem);
    }
    // Callers come here only after decodeLibrary refused the bytes, so --replace still works for a
    // library backup and is turned down just for a file that proved to hold bookmarks.
    if (command.replace)
        return failed("nothing was imported: " + command.file +
                      " holds bookmarks, which are only ever added to the library; use --merge.");
    return std::move(*bookmarks);
}

std::string bookmarksImportedText(const BookmarkCounts& counts) {
    // An empty detail adds no line, so the text does not end in a blank one.
    const std::string detail = bookmarkSummaryDetail(counts);
    return bookmarkSummary(counts) + "\n" + (detail.empty() ? "" : detail + "\n");
}

}  // namespace vantarel::cli
