#include "library/placement.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "library/saturating.h"

namespace vantarel {
namespace {

// The page's own limits (resources/board/state.js).
constexpr std::int64_t kMaxPos = 200000;
constexpr std::int64_t kMinW = 140;
constexpr std::int64_t kMinH = 80;
constexpr std::int64_t kMaxSize = 20000;

bool apart(const Box& a, const Box& b) {
    return a.x + a.w + kGroupGap <= b.x || b.x + b.w + kGroupGap <= a.x ||
           a.y + a.h + kGroupGap <= b.y || b.y + b.h + kGroupGap <= a.y;
}

bool freeOf(const std::vector<Box>& taken, const Box& box) {
    return std::all_of(taken.begin(), taken.end(), [&](const Box& t) { return apart(t, box); });
}

double distance2(const Box& a, const Box& b) {
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    return dx * dx + dy * dy;
}

}  // namespace

Box boxOf(const LinkGroup& group) {
    return {std::clamp<std::int64_t>(group.x, 0, kMaxPos),
            std::clamp<std::int64_t>(group.y, 0, kMaxPos),
            std::clamp<std::int64_t>(group.w, kMinW, kMaxSize),
            std::clamp<std::int64_t>(group.h, kMinH, kMaxSize)};
}

std::vector<Box> boxesOf(const Library& library) {
    std::vector<Box> boxes;
    boxes.reserve(library.size());
    for (const LinkGroup& group : library) boxes.push_back(boxOf(group));
    return boxes;
}

Box freePlace(const std::vector<Box>& taken, Box wanted, Box view) {
    if (freeOf(taken, wanted)) return wanted;
    // Only groups reaching into the view can stand in the way of a place in
    // it, so a big board costs the few groups on screen.
    const Box reach{view.x - kGroupGap, view.y - kGroupGap, view.w + 2 * kGroupGap,
                    view.h + 2 * kGroupGap};
    std::vector<Box> near;
    for (const Box& t : taken)
        if (!apart(t, reach)) near.push_back(t);
    // On each axis the nearest free place lines up with the wanted place, a
    // group's near side, or the view's edge, or it keeps the gap after a group.
    std::vector<std::int64_t> xs{view.x + kGroupGap, wanted.x};
    std::vector<std::int64_t> ys{view.y + kGroupGap, wanted.y};
    for (const Box& t : near) {
        xs.insert(xs.end(), {t.x, t.x + t.w + kGroupGap});
        ys.insert(ys.end(), {t.y, t.y + t.h + kGroupGap});
    }
    const auto fits = [&](const Box& b) {
        return b.x >= view.x && b.y >= view.y && b.x + b.w <= view.x + view.w &&
               b.y + b.h <= view.y + view.h;
    };
    std::optional<Box> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const std::int64_t y : ys) {
        for (const std::int64_t x : xs) {
            const Box box{x, y, wanted.w, wanted.h};
            const double d = distance2(box, wanted);
            if (d >= bestDistance || !fits(box) || !freeOf(near, box)) continue;
            best = box;
            bestDistance = d;
        }
    }
    if (best) return *best;
    std::int64_t bottom = 0;
    for (const Box& t : taken) bottom = std::max(bottom, t.y + t.h);
    return {kGroupGap, taken.empty() ? kGroupGap : saturatingAdd(bottom, kGroupGap), wanted.w,
            wanted.h};
}

void placeBlock(const Library& library, Library& incoming, Box view) {
    if (incoming.empty()) return;
    std::int64_t left = kMaxPos, top = kMaxPos, right = 0, bottom = 0;
    for (const LinkGroup& group : incoming) {
        const Box b = boxOf(group);
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.w);
        bottom = std::max(bottom, b.y + b.h);
    }
    const Box block{left, top, right - left, bottom - top};
    const Box placed = freePlace(boxesOf(library), block, view);
    if (placed == block) return;  // where the file has it: every place stays as written
    for (auto& shared : incoming) {
        LinkGroup& group = shared.edit();
        const Box b = boxOf(group);
        group.x = placed.x + (b.x - left);
        group.y = placed.y + (b.y - top);
    }
}

}  // namespace vantarel
