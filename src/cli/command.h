#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "library/bookmark_import.h"
#include "library/bookmarks.h"
#include "library/records.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/preferences.h"
#include "search/search_rank.h"

namespace vantarel::cli {

// What a command from the terminal printed and its exit status.
struct Output {
    int status = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// Exit statuses beyond 0 (done) and 1 (failed or no link matches).
inline constexpr int kAmbiguous = 2;  // several links match equally
inline constexpr int kUsage = 64;     // the words make no command

struct Command {
    enum class Verb { List, Run, Export, Import };
    Verb verb = Verb::List;
    bool json = false;                // list
    std::vector<std::string> query;   // run; list: the ranked matches only
    std::string file;                 // export, import: absolute once parsed with a folder
    bool replace = false;             // import: replace rather than merge
    bool force = false;               // export: may write over a file that is no backup
    std::string browser;              // import: the browser whose bookmarks (no file then)
    std::string profile;              // import --browser: its profile; empty: the default one
    // run: set when the caller can wait for the link's program; a program
    // whose end is watched (a Shell command) keeps a copy of it until it ends,
    // and calls it with what to tell when it failed.
    std::function<void(const Output&)> tellFailedEnd;
};

// The words the program takes as a command rather than as options.
bool isCommandWord(const std::string& word);
// Reads the words after the program's name (the first is the command word);
// a usage error as an Output. A relative file is taken from `folder`, the
// one the command was typed in (none given: left as typed).
std::variant<Command, Output> parseCommand(const std::vector<std::string>& words,
                                           const std::string& folder = "");
// `path` as the command's folder sees it: an absolute one as it is, a
// relative one under `folder`, unresolved, as the system would walk it.
std::string pathFrom(const std::string& folder, const std::string& path);

// Groups and their links in board order, one a line, links indented.
std::string listText(const Library& library);

// The link or application `run` starts for `query` (the find box's first
// result), or why none (exit 1 or kAmbiguous, the equal matches listed).
std::variant<search::Hit, Output> chooseEntry(const std::vector<std::string>& query,
                                              const Library& library,
                                              const std::vector<platform::InstalledApp>& apps,
                                              const std::map<std::string, double>& scores);

// `list QUERY`: the matches best first, one a line: title, where it lives
// (its group, or "Application"), action type and payload (for an
// application, what an App link for it would hold).
std::string rankedText(const std::vector<search::Hit>& hits);

// Starts a link's program as the board does; why not, in words, when not.
// `onFailedExit` as the launcher takes it.
platform::LaunchOutcome startLink(const QuickLink& link, platform::Launcher& launcher,
                                  const platform::HostInfo& host,
                                  std::function<void(const platform::ExitReport&)> onFailedExit = nullptr);
// Starts a hit's link, or its application through the same launcher an App
// link uses.
platform::LaunchOutcome startHit(const search::Hit& hit, platform::Launcher& launcher,
                                 const platform::HostInfo& host,
                                 std::function<void(const platform::ExitReport&)> onFailedExit = nullptr);
// The title a run's messages give: a link's title or an application's name.
std::string hitTitle(const search::Hit& hit);
// What `run` tells of a link whose program failed after it started.
Output failedEndText(const std::string& title, const platform::ExitReport& report);

// Messages both ways of running a command print.
std::string importedText(std::size_t groups, bool replaced, const std::string& keptAs);
Output fileNotRead(const std::string& path, const platform::ReadOutcome& read);
Output notABackup(const std::string& path);

// Bookmarks an import names: a browser's (--browser), or those of a file
// that is no backup; what to print instead when they cannot be had.
std::variant<Bookmarks, Output> browserBookmarks(const Command& command, platform::Files& files,
                                                 const platform::HostInfo& host);
std::variant<Bookmarks, Output> fileBookmarks(const Command& command, const std::string& bytes,
                                              platform::Files& files);
std::string bookmarksImportedText(const BookmarkCounts& counts);
// Why `export` does not write: the file there is not a backup of ours and
// --force was not given; nothing when it may write.
std::optional<Output> exportRefused(const Command& command, platform::Files& files);

// Services a command needs when no program is running: the stored library
// is read and written directly, under the same single-writer rule.
struct Store {
    platform::Preferences& preferences;
    platform::Files& files;
    platform::Launcher& launcher;
    platform::HostInfo host;
    std::int64_t now = 0;  // seconds since the epoch, for the launch history
    // The installed applications, read when a command needs them; none when unset.
    std::function<std::vector<platform::InstalledApp>()> applications = {};
};
Output runOnStore(const Command& command, Store& store);

}  // namespace vantarel::cli
