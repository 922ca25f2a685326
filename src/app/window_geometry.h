#pragma once
#include <optional>
#include <vector>

#include "platform/windows.h"

namespace vantarel {

// Where the main window goes before it is first shown.
struct Placement {
    enum class Kind {
        Frame,     // `frame` exactly
        SizeOnly,  // `frame`'s size; the desktop chooses the place
        Center,    // the default size, centred by the desktop
    };
    Kind kind = Kind::Center;
    platform::Rect frame;
};

// What the desktop offers for placing a window.
struct Desktop {
    bool canPlace = true;
    std::vector<platform::Monitor> monitors;
    std::optional<platform::Point> pointer;
};

// The saved frame, kept wholly on the monitor it was mostly on (the primary
// one when that monitor is gone); with none saved, the default size centred
// on the monitor under the pointer. Where windows cannot be placed, only the
// saved size is kept.
Placement placeWindow(const std::optional<platform::Rect>& saved, platform::Size defaultSize,
                      platform::Size minSize, const Desktop& desktop);

// Once the window is on screen and its decorations are known: `frame` moved
// (shrunk when it must be) so that, decorations included, it lies wholly on
// its monitor; nothing when it already does.
std::optional<platform::Rect> keptOnScreen(const platform::Rect& frame,
                                           platform::Size decorations,
                                           const std::vector<platform::Monitor>& monitors);

// `frame` moved, and shrunk only when it is larger, to lie wholly in `area`.
platform::Rect clampInto(const platform::Rect& frame, const platform::Rect& area);

}  // namespace vantarel
