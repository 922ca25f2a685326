#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/preferences.h"

namespace vantarel::gtk {

// Where a path finally leads through symbolic links (a chain of them too); a
// dangling link leads to the file it names. Nothing, with `error` set in
// words, when the links go round.
std::optional<std::string> resolveLinks(const std::string& path, std::string* error = nullptr);

// What a file about to be replaced must be for it to be dropped.
struct ReplaceCheck {
    // Whether the file found in place (as read) is one this program knows.
    std::function<bool(const platform::ReadOutcome& found)> known;
    // Where to keep one it does not know, beside it in `folder`: the name
    // for the attempt-th try (1, 2, ...) when earlier ones are taken.
    std::function<std::string(const std::string& folder, int attempt)> asideName;
};

// Replaces the file at `path` (or its link's target) with `bytes`: a
// temporary file in the target's folder, written, synced and renamed over
// it, then the folder synced. Where no temporary file can be made there, the
// write fails: a file rewritten in place is neither version when a crash
// cuts it short. A failed write leaves the old file as it was and no
// temporary file behind. With a `check`, the old file is swapped out whole
// and looked at; one the check does not know is kept aside, never dropped,
// and the outcome names where.
platform::WriteOutcome writeAtomically(const std::string& path, const std::string& bytes,
                                       const ReplaceCheck* check = nullptr);

// Puts the written temporary file in the target's place for writeAtomically,
// keeping what it replaces as `check` says. False with `out.error` (or
// errno) set when the target was left as it was.
bool swapIn(const std::string& temporary, const std::string& target, const ReplaceCheck& check,
            platform::WriteOutcome& out);

// What swapIn does where the file system cannot swap two names: the old file
// is looked at first and, when unknown, given a second name (or copied)
// before ours is renamed over it. An edit landing between the look and the
// rename is not seen.
bool replaceLookingFirst(const std::string& temporary, const std::string& target,
                         const ReplaceCheck& check, platform::WriteOutcome& out);

// Makes the new file `path` holding `bytes`: written whole and synced under
// a temporary name (one made for `tempFor`) before it takes its own, which
// it never takes from an existing file. On failure nothing is left behind
// and `nameTaken` tells whether the name was in use.
bool createDurably(const std::string& path, const std::string& bytes, const std::string& tempFor,
                   bool* nameTaken = nullptr);

// The file name a temporary file was made for, when `name` is one of ours.
std::optional<std::string> temporaryFor(const std::string& name);

// Removes the temporary files in `folder` made for a name `ours` accepts and
// last changed over `olderThanSeconds` ago: a crash left them there.
void removeStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& ours,
                            int olderThanSeconds);

}  // namespace vantarel::gtk
