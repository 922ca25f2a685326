/*
 * Decides what the data of a drag means and turns it into links, keeping no state between calls.
 * dropTypesToRead picks the types to ask for, dropItems parses what came, urisToDescribe lists the
 * items that need a look at the disk or the applications, and dropLinks joins the answers back to
 * the items by URI. dropItems goes through the types in the same order of preference again, since
 * it judges by the data received rather than by what was offered.
 */
#include "board/drop_items.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "library/json_form.h"
#include "library/text_rules.h"

namespace vantarel {
namespace {

constexpr std::string_view kMozUrl = "text/x-moz-url";
constexpr std::string_view kUriList = "text/uri-list";
constexpr std::string_view kNetscapeUrl = "_NETSCAPE_URL";
// Text types as the backend hands them over (UTF-8), best first.
constexpr std::string_view kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                           "STRING"};

bool offers(const std::vector<std::string>& offered, std::string_view type) {
    return std::find(offered.begin(), offered.end(), type) != offered.end();
}

// Data that is not UTF-8 text is none.
const platform::DropData* dataOf(const std::vector<platform::DropData>& data, std::string_view type) {
    for (const auto& one : data)
        if (one.type == type && isValidUtf8(one.text)) return &one;
    return nullptr;
}

// What a record may hold: UTF-8, no NUL, not too long.
bool keepable(const std::string& text, std::size_t maxCharacters) {
    return isValidUtf8(text) && textFault(text, maxCharacters) == TextFault::None;
}

// A fixed list rather than std::isspace, which depends on the locale and is undefined for the
// negative char values UTF-8 bytes can have.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Lines split at LF, each with a CR before it taken off; the text after the
// last line break counts as a line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a further LF, `end` is npos and substr takes all the rest. "a\r\nb" gives "a"
        // and "b"; "a\n" gives only "a", as nothing is left for another turn.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The scheme of a URI, in lower case; empty when the text starts with none.
std::string schemeOf(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        // The cast is needed: the cctype functions are undefined for negative values other than
        // EOF.
        const auto c = static_cast<unsigned char>(uri[i]);
        const bool fits = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!fits) return {};
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

bool isWebAddress(std::string_view uri) {
    const std::string scheme = schemeOf(uri);
    return (scheme == "http" || scheme == "https") && uri.size() > scheme.size() + 3 &&
           uri.substr(scheme.size(), 3) == "://";
}

// Asked both when listing the URIs to describe and when matching the answers, so the two steps
// agree on which items need one.
bool needsLooking(std::string_view uri) {
    const std::string scheme = schemeOf(uri);
    return scheme == "file" || scheme == "application" || scheme == "applications";
}

// One URI a line; "#" starts a comment line.
std::vector<DropItem> uriListItems(std::string_view text) {
    std::vector<DropItem> items;
    for (const std::string& line : linesOf(text)) {
        std::string uri = trimmed(line);
        if (uri.empty() || uri.front() == '#') continue;
        items.push_back({std::move(uri), ""});
    }
    return items;
}

// An address line, then its title line, for each item.
std::vector<DropItem> pairedItems(std::string_view text) {
    std::vector<DropItem> items;
    const std::vector<std::string> lines = linesOf(text);
    // Pairs go by position, so a blank address line skips its title line too and the later pairs
    // stay aligned. An address on a last, odd line gets an empty title.
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        std::string uri = trimmed(lines[i]);
        if (uri.empty()) continue;
        items.push_back({std::move(uri), i + 1 < lines.size() ? trimmed(lines[i + 1]) : ""});
    }
    return items;
}

std::string lastPart(const std::string& path) {
    std::string_view rest = path;
    while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
    const std::size_t slash = rest.rfind('/');
    // "/home/a/" gives "a", while "/" stays "/" because the trimming stops at one character.
    return std::string(slash == std::string_view::npos || rest.size() == 1 ? rest : rest.substr(slash + 1));
}

std::string usableTitle(const std::string& wanted, const std::string& fallback) {
    std::string title = trimmed(wanted);
    if (title.empty() || !keepable(title, kMaxTitleCharacters)) title = fallback;
    // A fallback too long for a title is cut at a character's start.
    if (textFault(title, kMaxTitleCharacters) == TextFault::TooLong) {
        // Too long means more than this many characters, each at least one byte, so title[end]
        // exists. The cut counts bytes, so a title with multibyte characters may end up with fewer
        // characters than the limit; stepping back over continuation bytes keeps the last one
        // whole.
        std::size_t end = kMaxTitleCharacters;  // never more characters than bytes
        while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
        title.resize(end);
    }
    return title;
}

std::optional<QuickLink> linkFor(const DropItem& item, const platform::DroppedFile* file) {
    if (isWebAddress(item.uri)) {
        if (!keepable(item.uri, kMaxPayloadCharacters)) return std::nullopt;
        return makeLink(usableTitle(item.title, item.uri), "", "#3b82f6", "Chrome", item.uri);
    }
    // Web addresses have returned by now. No answer means either a scheme that is not looked up or
    // a URI the answers leave out.
    if (!file) return std::nullopt;
    if (file->isDesktopEntry) {
        // An entry found among the installed ones starts by its id; one that
        // is not (a copy on the desktop) by its name, as a typed one would.
        if (file->appName.empty()) return std::nullopt;
        const std::string& payload = file->appId.empty() ? file->appName : file->appId;
        if (!keepable(payload, kMaxPayloadCharacters)) return std::nullopt;
        return makeLink(usableTitle(file->appName, payload), "", "#3b82f6", "App", payload);
    }
    if (file->path.empty() || !file->exists) return std::nullopt;
    // Unlike a title, a payload is never shortened: a cut path would name something else, so the
    // item gives no link.
    if (!keepable(file->path, kMaxPayloadCharacters)) return std::nullopt;
    return makeLink(usableTitle(file->displayName, lastPart(file->path)), "", "#3b82f6", "Finder",
                    file->path);
}

}  // namespace

std::vector<std::string> dropTypesToRead(const std::vector<std::string>& offered) {
    if (offers(offered, kMozUrl)) return {std::string(kMozUrl)};
    if (offers(offered, kUriList)) {
        std::vector<std::string> types{std::string(kUriList)};
        // Asked for besides the list because the list carries no titles.
        if (offers(offered, kNetscapeUrl)) types.emplace_back(kNetscapeUrl);
        return types;
    }
    if (offers(offered, kNetscapeUrl)) return {std::string(kNetscapeUrl)};
    for (std::string_view type : kTextTypes)
        if (offers(offered, type)) return {std::string(type)};
    return {};
}

std::vector<DropItem> dropItems(const std::vector<platform::DropData>& data) {
    if (const auto* moz = dataOf(data, kMozUrl)) return pairedItems(moz->text);
    const auto* netscape = dataOf(data, kNetscapeUrl);
    if (const auto* list = dataOf(data, kUriList)) {
        std::vector<DropItem> items = uriListItems(list->text);
        // The Netscape form names one item, with its title.
        if (netscape && items.size() == 1) {
            const std::vector<DropItem> named = pairedItems(netscape->text);
            // The title is taken only if both forms name the same address; otherwise the list's
            // item stands, untitled.
            if (named.size() == 1 && named.front().uri == items.front().uri) return named;
        }
        return items;
    }
    if (netscape) {
        std::vector<DropItem> named = pairedItems(netscape->text);
        // Lines after the first pair are not further items here: four lines would otherwise give
        // two.
        if (named.size() > 1) named.resize(1);
        return named;
    }
    // The first type with valid data decides. If its text is not an address, the others are not
    // tried.
    for (std::string_view type : kTextTypes) {
        const auto* text = dataOf(data, type);
        if (!text) continue;
        std::string one = trimmed(text->text);
        const bool oneLine = one.find_first_of("\r\n") == std::string::npos;
        if (oneLine && one.find_first_of(" \t") == std::string::npos &&
            (isWebAddress(one) || schemeOf(one) == "file"))
            return {{std::move(one), ""}};
        return {};
    }
    return {};
}

std::vector<std::string> urisToDescribe(const std::vector<DropItem>& items) {
    std::vector<std::string> uris;
    // Keeps the order of first appearance. An address dropped twice is described once, yet both
    // items find that answer in dropLinks.
    for (const auto& item : items)
        if (needsLooking(item.uri) && std::find(uris.begin(), uris.end(), item.uri) == uris.end())
            uris.push_back(item.uri);
    return uris;
}

std::vector<QuickLink> dropLinks(const std::vector<DropItem>& items,
                                 const std::vector<platform::DroppedFile>& files) {
    std::vector<QuickLink> links;
    for (const auto& item : items) {
        const platform::DroppedFile* file = nullptr;
        if (needsLooking(item.uri)) {
            // Matched by the exact URI text, so the answers may come in any order.
            auto found = std::find_if(files.begin(), files.end(),
                                      [&](const platform::DroppedFile& f) { return f.uri == item.uri; });
            if (found != files.end()) file = &*found;
        }
        if (auto link = linkFor(item, file)) links.push_back(std::move(*link));
    }
    return links;
}

}  // namespace vantarel
