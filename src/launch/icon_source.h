#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "library/records.h"
#include "platform/icons.h"
#include "platform/platform.h"

namespace vantarel {

// The scheme the pages get icons from, served by the program itself:
//   vantarel-icon://link/<percent-encoded link id>[?s=<css px>]
//   vantarel-icon://app/<percent-encoded desktop file id>[?s=<css px>]
// (further query parameters are the page's own and ignored)
inline constexpr std::string_view kIconScheme = "vantarel-icon";

struct IconRequest {
    enum class Kind { Link, App };
    Kind kind = Kind::Link;
    std::string id;  // decoded; a key to look up, never a path
    int cssSize = 16;

    bool operator==(const IconRequest&) const = default;
};

// Sizes asked outside this range are brought into it.
inline constexpr int kMinIconSize = 8;
inline constexpr int kMaxIconSize = 256;

// Nothing for anything but a well-formed request: another scheme or kind,
// an empty id or one holding NUL, a bad escape, a size that is no number,
// and an application id that is not a bare desktop file name.
std::optional<IconRequest> parseIconUrl(std::string_view url);

// Where the icon of a link whose icon field is empty comes from: the program
// it starts (App, VS Code, and Chrome but for web addresses), the type of
// the file it opens (Finder paths), the site for a web address. Nothing
// for a link with a glyph of its own, and for links no program stands for
// (commands, unknown action types, an App link naming nothing).
std::optional<platform::IconSource> iconSourceFor(const QuickLink& link,
                                                  const platform::HostInfo& host);

// An installed application's icon by its desktop file id.
platform::IconSource applicationIconSource(const std::string& desktopId);

}  // namespace vantarel
