#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace vantarel::platform {

// Where a link's automatic icon comes from, decided by the core from the
// link alone; the backend turns it into pixels.
struct IconSource {
    enum class Kind {
        // The icon of the first installed program among `programs` (the
        // steps that would start it, in the launcher's order).
        Application,
        // The icon of the type of the file or folder at `target` (a path).
        FileType,
        // The icon the user's own browsers keep for the address `target`,
        // else a generic web icon. Never fetched.
        Site,
    };
    Kind kind = Kind::Application;
    std::string target;
    std::vector<LaunchStep> programs;

    bool operator==(const IconSource&) const = default;
};

// Called on the main thread with a link's id; nothing when there is no such
// link or it shows a glyph of its own.
using LinkIconLookup = std::function<std::optional<IconSource>(const std::string& linkId)>;

}  // namespace vantarel::platform
