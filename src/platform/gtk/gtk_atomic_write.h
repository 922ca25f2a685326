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

// Replaces the file at `path` (or its link's target) with `bytes`: a
// temporary file in the target's folder, written, synced and renamed over
// it, then the folder synced. Where no temporary file can be made there,
// writes the file itself and says so. A failed write leaves the old file as
// it was and no temporary file behind.
platform::WriteOutcome writeAtomically(const std::string& path, const std::string& bytes);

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
