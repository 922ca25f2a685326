#include "library/merge.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "library/placement.h"

namespace vantarel {
namespace {

// Claims `id` in `taken`, replacing it with a fresh identifier when it is already there.
void claimIdentifier(std::string& id, std::unordered_set<std::string>& taken) {
    while (!taken.insert(id).second) id = newIdentifier();
}

// Claims the identifiers of `group` and of its links; a link whose identifier
// is taken gets a fresh one, and only its chunk stops being shared.
bool claimIdentifiers(SharedGroup& shared, std::unordered_set<std::string>& groupIds,
                      std::unordered_set<std::string>& linkIds) {
    bool renamed = false;
    if (groupIds.count(shared->id)) {
        claimIdentifier(shared.edit().id, groupIds);
        renamed = true;
    } else {
        groupIds.insert(shared->id);
    }
    std::vector<std::size_t> repeats;
    std::size_t index = 0;
    for (const QuickLink& link : shared->links) {
        if (!linkIds.insert(link.id).second) repeats.push_back(index);
        ++index;
    }
    for (const std::size_t at : repeats) claimIdentifier(shared.edit().links[at].id, linkIds);
    return renamed || !repeats.empty();
}

// False when no two ids can be the same: their hashes, sorted, all differ.
// A library read is checked on every start, so the common case copies no
// string; equal hashes send it to the exact check.
bool mayRepeat(std::vector<std::size_t>& hashes) {
    std::sort(hashes.begin(), hashes.end());
    return std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end();
}

bool mayHaveRepeats(const Library& library) {
    const std::hash<std::string> hash;
    std::vector<std::size_t> groupIds, linkIds;
    groupIds.reserve(library.size());
    for (const LinkGroup& group : library) {
        groupIds.push_back(hash(group.id));
        for (const QuickLink& link : group.links) linkIds.push_back(hash(link.id));
    }
    return mayRepeat(groupIds) || mayRepeat(linkIds);
}

}  // namespace

bool renameRepeatedIdentifiers(Library& library) {
    if (!mayHaveRepeats(library)) return false;
    std::unordered_set<std::string> groupIds;
    std::unordered_set<std::string> linkIds;
    bool renamed = false;
    for (auto& shared : library) renamed |= claimIdentifiers(shared, groupIds, linkIds);
    return renamed;
}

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
        claimIdentifiers(shared, groupIds, linkIds);
        library.push_back(std::move(shared));
    }
}

}  // namespace vantarel
