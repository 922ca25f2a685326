#include "library/merge.h"

#include <unordered_set>
#include <utility>

#include "library/placement.h"

namespace vantarel {
namespace {

// Claims `id` in `taken`, replacing it with a fresh identifier when it is already there.
void claimIdentifier(std::string& id, std::unordered_set<std::string>& taken) {
    while (!taken.insert(id).second) id = newIdentifier();
}

}  // namespace

void mergeInto(Library& library, Library incoming, Box view) {
    std::unordered_set<std::string> groupIds;
    std::unordered_set<std::string> linkIds;
    for (const LinkGroup& group : library) {
        groupIds.insert(group.id);
        for (const auto& link : group.links) linkIds.insert(link.id);
    }
    placeBlock(library, incoming, view);
    library.reserve(library.size() + incoming.size());
    for (auto& shared : incoming) {
        LinkGroup& group = shared.edit();
        claimIdentifier(group.id, groupIds);
        for (auto& link : group.links.edit()) claimIdentifier(link.id, linkIds);
        library.push_back(std::move(shared));
    }
}

}  // namespace vantarel
