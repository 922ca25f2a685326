#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_delegate.h"
#include "platform/drops.h"

namespace vantarel {

// Where on the board a drop landed, as the page tells it: in a group, before
// the link at `index` (the list's length: after the last); or on empty board
// at (x, y) in board pixels, where a new group is made.
struct DropPlace {
    std::string groupId;  // empty: on empty board
    std::int64_t index = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const DropPlace&) const = default;
};

// The page's answer, {"groupId": text, "index": n} or {"x": n, "y": n};
// nothing for anything else (null: a place that takes no drop).
std::optional<DropPlace> dropPlace(std::string_view placeJson);

// Takes the drops on the board from other programs: reads their items, has
// the files they name looked at, and queues one controller operation per
// drop that gives links.
class DropHandler : public platform::DropReceiver,
                    public std::enable_shared_from_this<DropHandler> {
public:
    explicit DropHandler(platform::MainQueue& mainQueue);

    std::weak_ptr<AppDelegate> delegate;

    std::vector<std::string> typesToRead(const std::vector<std::string>& offered) override;
    bool didReceiveDrop(const platform::Drop& drop, platform::DroppedFiles& files) override;

private:
    platform::MainQueue& mainQueue_;
};

}  // namespace vantarel
