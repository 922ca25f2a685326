#pragma once
#include <string>
#include <vector>

#include "library/records.h"
#include "platform/drops.h"

namespace vantarel {

// One thing a drop named: a URI as the drag gave it, and the title that came
// with it (empty when none did).
struct DropItem {
    std::string uri;
    std::string title;
    bool operator==(const DropItem&) const = default;
};

// The types worth reading among those a drag offers, best first: the Mozilla
// form (an address and a title per item), else the URI list with the
// Netscape form beside it (the title of a single address), else the Netscape
// form, else one plain text. Nothing for a drag of anything else.
std::vector<std::string> dropTypesToRead(const std::vector<std::string>& offered);

// The items of a drop's data, in order, read from its best type. Plain text
// gives an item only when it is one address.
std::vector<DropItem> dropItems(const std::vector<platform::DropData>& data);

// The URIs whose files or applications must be looked at before the items
// become links (file: and application: URIs), each once.
std::vector<std::string> urisToDescribe(const std::vector<DropItem>& items);

// One link per item that makes one, in order: a file or folder there is a
// "Finder" link to its path, titled by its display name; a readable desktop
// entry an "App" link to the application, titled by its name; a web address
// a "Chrome" link, titled by the drag's title or else the address. Anything
// else (other schemes, files not there, unreadable entries) gives none.
// `files` holds the answers for urisToDescribe(items). New links have no icon.
std::vector<QuickLink> dropLinks(const std::vector<DropItem>& items,
                                 const std::vector<platform::DroppedFile>& files);

}  // namespace vantarel
