/*
 * Creates links and groups with fresh identifiers and finds, edits or removes them by identifier.
 * The pointer lookups and removeLink all go through the two index searches, whose -1 becomes null
 * or false. Searching is kept apart from editing, so a failed lookup changes nothing and unshares
 * nothing.
 */
#include "library/records.h"

#include <array>
#include <cstdio>
#include <random>

namespace vantarel {

std::string newIdentifier() {
    // Each thread seeds its own engine on first use, so calls need no lock and the random device
    // is read only then.
    static thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::array<unsigned char, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = engine();
        // Spreads each 64-bit word over eight bytes, lowest first; two words fill the sixteen.
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    // The upper half of the byte is replaced: 0x9C becomes 0x4C. Byte 8 below loses only its top
    // two bits, so its first digit is 8, 9, A or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4
        // dashes fill the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

QuickLink makeLink(std::string title, std::string icon, std::string color, std::string actionType,
                   std::string payload) {
    return QuickLink{newIdentifier(),  std::move(title),      std::move(icon),
                     std::move(color), std::move(actionType), std::move(payload)};
}

// The identifier is always new, even when the links passed in already have theirs; those are kept
// as given.
LinkGroup makeGroup(std::string title, std::int64_t x, std::int64_t y, std::int64_t w,
                    std::int64_t h, std::string headerColor, std::string bgColor, std::string icon,
                    bool collapsed, std::vector<QuickLink> links) {
    return LinkGroup{newIdentifier(),  std::move(title), x, y, w, h, std::move(headerColor),
                     std::move(bgColor), std::move(icon), collapsed, std::move(links)};
}

int findGroupIndex(const Library& groups, const std::string& groupId) {
    // The comparison is exact, so identifiers differing only in letter case do not match.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i]->id == groupId) return static_cast<int>(i);
    return -1;
}

int findLinkIndex(const SharedLinks& links, const std::string& linkId) {
    int index = 0;
    for (const QuickLink& link : links) {
        if (link.id == linkId) return index;
        ++index;
    }
    return -1;
}

const LinkGroup* findGroup(const Library& groups, const std::string& groupId) {
    const int index = findGroupIndex(groups, groupId);
    return index < 0 ? nullptr : &groups[static_cast<std::size_t>(index)].get();
}

LinkGroup* findGroup(Library& groups, const std::string& groupId) {
    const int index = findGroupIndex(groups, groupId);
    // edit() is called only after a match, because it gives the group a record of its own.
    return index < 0 ? nullptr : &groups[static_cast<std::size_t>(index)].edit();
}

const QuickLink* findLink(const SharedLinks& links, const std::string& linkId) {
    const int index = findLinkIndex(links, linkId);
    return index < 0 ? nullptr : &links[static_cast<std::size_t>(index)];
}

// Differs from findLink in taking a list that is not const, which is what lets the link be changed
// through the result.
QuickLink* findLinkToEdit(SharedLinks& links, const std::string& linkId) {
    const int index = findLinkIndex(links, linkId);
    return index < 0 ? nullptr : &links[static_cast<std::size_t>(index)];
}

bool removeLink(SharedLinks& links, const std::string& linkId) {
    const int index = findLinkIndex(links, linkId);
    if (index < 0) return false;
    // Erases by position, so a later link with the same identifier stays.
    links.erase(static_cast<std::size_t>(index));
    return true;
}

}  // namespace vantarel
