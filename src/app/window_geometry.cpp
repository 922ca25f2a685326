/*
 * Turns a saved frame or a default size into a place inside one monitor's work area. Both
 * placeWindow and keptOnScreen first choose a monitor, then leave the moving and shrinking to
 * clampInto. placeWindow works on the frame alone, before the window is shown; keptOnScreen adds
 * the decorations, clamps the outer frame and takes them off again. The helpers share no state,
 * and those returning a monitor hand back a reference into the caller's vector, which must
 * therefore hold at least one and outlive the reference.
 */
#include "app/window_geometry.h"

#include <algorithm>

namespace vantarel {
namespace {

long long overlap(const platform::Rect& a, const platform::Rect& b) {
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both extents are tested because rectangles apart in both directions give two negative
    // numbers, whose product would pass for a shared area.
    return w > 0 && h > 0 ? w * h : 0;
}

bool contains(const platform::Rect& area, platform::Point point) {
    // The right and bottom edges are outside: with x 0 and width 1920, 1919 is in and 1920 belongs
    // to a neighbour starting there.
    return point.x >= area.x && point.x < area.x + area.width && point.y >= area.y &&
           point.y < area.y + area.height;
}

const platform::Monitor& primaryOf(const std::vector<platform::Monitor>& monitors) {
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const platform::Monitor& m) { return m.primary; });
    return primary != monitors.end() ? *primary : monitors.front();
}

// The monitor holding most of `frame`; the primary when none holds any of it.
const platform::Monitor& monitorOf(const platform::Rect& frame,
                                   const std::vector<platform::Monitor>& monitors) {
    const platform::Monitor* best = nullptr;
    long long bestArea = 0;
    for (const auto& monitor : monitors) {
        const long long area = overlap(frame, monitor.workArea);
        // Strictly greater, so on a tie the monitor listed first wins, and one sharing nothing is
        // never chosen.
        if (area > bestArea) {
            best = &monitor;
            bestArea = area;
        }
    }
    return best ? *best : primaryOf(monitors);
}

const platform::Monitor& monitorUnder(std::optional<platform::Point> pointer,
                                      const std::vector<platform::Monitor>& monitors) {
    if (pointer) {
        for (const auto& monitor : monitors) {
            if (contains(monitor.workArea, *pointer)) return monitor;
        }
    }
    return primaryOf(monitors);
}

platform::Size atLeast(platform::Size size, platform::Size minSize) {
    return {std::max(size.width, minSize.width), std::max(size.height, minSize.height)};
}

}  // namespace

platform::Rect clampInto(const platform::Rect& frame, const platform::Rect& area) {
    platform::Rect out = frame;
    out.width = std::min(frame.width, area.width);
    out.height = std::min(frame.height, area.height);
    // The size must be cut first: std::clamp needs its lower bound not above its upper one. With
    // an area at 0, 1000 wide, a frame at 900, 300 wide, moves to 700.
    out.x = std::clamp(frame.x, area.x, area.x + area.width - out.width);
    out.y = std::clamp(frame.y, area.y, area.y + area.height - out.height);
    return out;
}

std::optional<platform::Rect> keptOnScreen(const platform::Rect& frame,
                                           platform::Size decorations,
                                           const std::vector<platform::Monitor>& monitors) {
    if (monitors.empty()) return std::nullopt;
    const platform::Rect outer{frame.x, frame.y, frame.width + decorations.width,
                               frame.height + decorations.height};
    const platform::Rect kept = clampInto(outer, monitorOf(outer, monitors).workArea);
    if (kept == outer) return std::nullopt;
    // For example, a height of 1060 with 40 of decorations is 1100 outside; a work area 1080 high
    // cuts that to 1080, and 1040 comes back.
    return platform::Rect{kept.x, kept.y, kept.width - decorations.width,
                          kept.height - decorations.height};
}

Placement placeWindow(const std::optional<platform::Rect>& saved, platform::Size defaultSize,
                      platform::Size minSize, const Desktop& desktop) {
    // With no monitor to keep it on, a saved place could be off every screen.
    if (!desktop.canPlace || desktop.monitors.empty()) {
        if (!saved) return {};
        const auto size = atLeast({saved->width, saved->height}, minSize);
        return {Placement::Kind::SizeOnly, {0, 0, size.width, size.height}};
    }
    if (saved) {
        const auto size = atLeast({saved->width, saved->height}, minSize);
        const platform::Rect frame{saved->x, saved->y, size.width, size.height};
        return {Placement::Kind::Frame, clampInto(frame, monitorOf(frame, desktop.monitors).workArea)};
    }
    const platform::Rect area = monitorUnder(desktop.pointer, desktop.monitors).workArea;
    const platform::Rect centred{area.x + (area.width - defaultSize.width) / 2,
                                 area.y + (area.height - defaultSize.height) / 2,
                                 defaultSize.width, defaultSize.height};
    // A default size larger than the area gives a negative offset, which the clamp undoes while
    // shrinking the window.
    return {Placement::Kind::Frame, clampInto(centred, area)};
}

}  // namespace vantarel
