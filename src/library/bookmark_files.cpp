/*
 * Turns a bookmark file, picked by the user or found through a browser's profile, into Bookmarks.
 * Both ways meet in bookmarksOfFile, which fetches the write-ahead log when the format calls for
 * one and passes the bytes on to readBookmarks. Failures come back as text for the caller to show.
 */
#include "library/bookmark_files.h"

namespace vantarel {

std::optional<Bookmarks> bookmarksOfFile(const std::string& path, const std::string& bytes,
                                         platform::Files& files, std::string& problem) {
    std::string wal;
    // For a file places.sqlite the log looked for is places.sqlite-wal. A missing log is no error:
    // wal stays empty and the database is read alone.
    if (bookmarkFormatOf(bytes) == BookmarkFormat::Places) {
        const auto log = files.readFile(path + "-wal");
        if (log.state == platform::ReadOutcome::State::Ok) wal = log.bytes;
        // A log that is there but cannot be read would leave the latest
        // bookmarks out without a word.
        if (log.state == platform::ReadOutcome::State::Unreadable) {
            problem = log.reason;
            return std::nullopt;
        }
    }
    return readBookmarks(bytes, wal, problem);
}

BrowserHome browserHomeOf(const platform::HostInfo& host) {
    return {host.homeDirectory, host.configDirectory};
}

BrowserBookmarks readBrowserBookmarks(const Browser& browser, const std::string& profile,
                                      platform::Files& files) {
    BrowserBookmarks out;
    out.label = browser.label;
    const BrowserProfile* chosen = chooseProfile(browser, profile);
    if (!chosen) {
        std::string names;
        for (const auto& each : browser.profiles) names += (names.empty() ? "" : ", ") + each.name;
        out.error = browser.label + " has no profile named \u201C" + profile + "\u201D; its profiles: " +
                    names + ".";
        return out;
    }
    // The profile is named only where there is a choice, as in "Chromium (Work)". This is set
    // before the read, so a failure below carries the full label too.
    if (browser.profiles.size() > 1) out.label += " (" + chosen->name + ")";
    const auto read = files.readFile(chosen->bookmarksPath);
    if (read.state != platform::ReadOutcome::State::Ok) {
        out.error = read.state == platform::ReadOutcome::State::Absent
                        ? chosen->bookmarksPath + " is no longer there."
                        : read.reason;
        return out;
    }
    std::string problem;
    out.bookmarks = bookmarksOfFile(chosen->bookmarksPath, read.bytes, files, problem);
    // With an empty problem the file is in no known bookmark format, and the sentence stands
    // without a reason.
    if (!out.bookmarks)
        out.error = chosen->bookmarksPath + " could not be read as bookmarks." +
                    (problem.empty() ? "" : " " + problem);
    return out;
}

std::string browserLabels(const std::vector<Browser>& browsers) {
    std::string text;
    for (const auto& browser : browsers) text += (text.empty() ? "" : ", ") + browser.label;
    return text;
}

}  // namespace vantarel
