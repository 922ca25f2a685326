#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "library/shared_group.h"
#include "library/shared_vector.h"

namespace vantarel {

struct QuickLink {
    std::string id;
    std::string title;
    std::string icon;
    std::string color;
    std::string actionType;
    std::string payload;

    bool operator==(const QuickLink&) const = default;
};

// A group's links: copies share them until one copy changes them.
using SharedLinks = SharedVector<QuickLink>;

struct LinkGroup {
    std::string id;
    std::string title;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 180;
    std::int64_t h = 250;
    std::string headerColor = "#1a202c";
    std::string bgColor = "#2d3748";
    std::string icon;
    bool collapsed = false;
    SharedLinks links;

    bool operator==(const LinkGroup&) const = default;
};

// Copies of the library share every group they have not changed.
using SharedGroup = SharedRecord<LinkGroup>;
using Library = std::vector<SharedGroup>;

// Canonical upper-case text of a fresh random (version 4) UUID.
std::string newIdentifier();

QuickLink makeLink(std::string title, std::string icon = "🔗", std::string color = "#3b82f6",
                   std::string actionType = "Finder", std::string payload = "");

LinkGroup makeGroup(std::string title, std::int64_t x, std::int64_t y, std::int64_t w = 180,
                    std::int64_t h = 250, std::string headerColor = "#1a202c",
                    std::string bgColor = "#2d3748", std::string icon = "",
                    bool collapsed = false, std::vector<QuickLink> links = {});

// Linear searches from the front by exact identifier; the first match wins.
// Give -1 when nothing matches.
int findGroupIndex(const Library& groups, const std::string& groupId);
int findLinkIndex(const SharedLinks& links, const std::string& linkId);

// The same searches giving the record itself; null when nothing matches.
// The mutable form gives the found group a record of its own (no other copy
// of the library sees what is changed through it) and leaves the rest shared;
// take any undo copy of the library before calling it.
const LinkGroup* findGroup(const Library& groups, const std::string& groupId);
LinkGroup* findGroup(Library& groups, const std::string& groupId);
// Reading never unshares a group's links; findLinkToEdit gives the found
// link's chunk to this copy alone, to change the link.
const QuickLink* findLink(const SharedLinks& links, const std::string& linkId);
QuickLink* findLinkToEdit(SharedLinks& links, const std::string& linkId);
// Removes the first link with `linkId`, and only that one; false when there is none.
bool removeLink(SharedLinks& links, const std::string& linkId);

}  // namespace vantarel
