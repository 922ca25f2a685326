#include "library/merge.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "library/saturating.h"

namespace vantarel {
namespace {

// Claims `id` in `taken`, replacing it with a fresh identifier when it is already there.
void claimIdentifier(std::string& id, std::unordered_set<std::string>& taken) {
    while (!taken.insert(id).second) id = newIdentifier();
}

}  // namespace

void mergeInto(Library& library, Library incoming) {
    std::unordered_set<std::string> groupIds;
    std::unordered_set<std::string> linkIds;
    std::set<std::pair<std::int64_t, std::int64_t>> places;
    for (const LinkGroup& group : library) {
        groupIds.insert(group.id);
        places.emplace(group.x, group.y);
        for (const auto& link : group.links) linkIds.insert(link.id);
    }
    library.reserve(library.size() + incoming.size());
    for (auto& shared : incoming) {
        LinkGroup& group = shared.edit();
        claimIdentifier(group.id, groupIds);
        for (auto& link : group.links.edit()) claimIdentifier(link.id, linkIds);
        while (places.count({group.x, group.y})) {
            const auto x = saturatingAdd(group.x, kMergeOffset);
            const auto y = saturatingAdd(group.y, kMergeOffset);
            if (x == group.x && y == group.y) break;  // the corner of the board: stays on top
            group.x = x;
            group.y = y;
        }
        places.emplace(group.x, group.y);
        library.push_back(std::move(shared));
    }
}

}  // namespace vantarel
