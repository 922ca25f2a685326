#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "library/records.h"
#include "platform/files.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/preferences.h"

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
    std::vector<std::string> query;   // run
    std::string file;                 // export, import
    bool replace = false;             // import: replace rather than merge
};

// The words the program takes as a command rather than as options.
bool isCommandWord(const std::string& word);
// Reads the words after the program's name (the first is the command word);
// a usage error as an Output.
std::variant<Command, Output> parseCommand(const std::vector<std::string>& words);

// Groups and their links in board order, one a line, links indented.
std::string listText(const Library& library);

// The link `run` starts for `query`, or why none (exit 1 or kAmbiguous, the
// equal matches listed).
std::variant<const QuickLink*, Output> chooseLink(const std::vector<std::string>& query,
                                                  const Library& library,
                                                  const std::map<std::string, double>& scores);

// Starts a link's program as the board does; why not, in words, when not.
platform::LaunchOutcome startLink(const QuickLink& link, platform::Launcher& launcher,
                                  const platform::HostInfo& host);

// Messages both ways of running a command print.
std::string importedText(std::size_t groups, bool replaced, const std::string& keptAs);
Output fileNotRead(const std::string& path, const platform::ReadOutcome& read);
Output notABackup(const std::string& path);

// Services a command needs when no program is running: the stored library
// is read and written directly, under the same single-writer rule.
struct Store {
    platform::Preferences& preferences;
    platform::Files& files;
    platform::Launcher& launcher;
    platform::HostInfo host;
    std::int64_t now = 0;  // seconds since the epoch, for the launch history
};
Output runOnStore(const Command& command, Store& store);

}  // namespace vantarel::cli
