// The bookmark file browsers export and import: HTML of <DL> lists, a folder
// an <H3> before its list, a bookmark an <A HREF>. Exports are loose HTML,
// and hand-edited ones looser: a title may hold a bare "<", a closing tag may
// be missing; each title ends at its closing tag or at the next tag that
// starts an entry or a list.
#include <optional>
#include <string>
#include <vector>

#include "library/bookmarks.h"
#include "library/bookmarks_text.h"

namespace vantarel {
namespace {

using bookmarks::decodeEntities;
using bookmarks::lowerAscii;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::string href;  // the HREF attribute, decoded
    bool hasHref = false;
    std::size_t end = 0;  // just past the '>'
};

// The tag starting at `at` ('<' there); nothing when the '<' starts no tag.
std::optional<Tag> readTag(const std::string& text, std::size_t at) {
    Tag tag;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') tag.closing = true, ++i;
    if (i >= text.size() || !isLetter(text[i])) return std::nullopt;
    const std::size_t nameFrom = i;
    while (i < text.size() && (isLetter(text[i]) || (text[i] >= '0' && text[i] <= '9'))) ++i;
    tag.name = lowerAscii(std::string_view(text).substr(nameFrom, i - nameFrom));
    while (i < text.size() && text[i] != '>') {
        if (isSpace(text[i]) || text[i] == '/') {
            ++i;
            continue;
        }
        const std::size_t attrFrom = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '=' && text[i] != '>') ++i;
        const std::string attr = lowerAscii(std::string_view(text).substr(attrFrom, i - attrFrom));
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        std::size_t valueFrom = i, valueEnd = i;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            const std::size_t close = text.find(text[i], i + 1);
            valueFrom = i + 1;
            valueEnd = close == std::string::npos ? text.size() : close;
            i = close == std::string::npos ? text.size() : close + 1;
        } else {
            while (i < text.size() && !isSpace(text[i]) && text[i] != '>') ++i;
            valueEnd = i;
        }
        if (attr == "href" && !tag.hasHref) {
            tag.href = decodeEntities(std::string_view(text).substr(valueFrom, valueEnd - valueFrom));
            tag.hasHref = true;
        }
    }
    tag.end = i < text.size() ? i + 1 : text.size();
    return tag;
}

bool startsEntryOrList(const std::string& lower, std::size_t at) {
    for (const char* start : {"<dt", "<dd", "<dl", "</dl", "<h1", "<h3", "<hr", "<a", "</a", "</h"}) {
        const std::string_view s(start);
        if (lower.compare(at, s.size(), s) != 0) continue;
        const std::size_t next = at + s.size();
        if (next >= lower.size() || !isLetter(lower[next]) || s == "</h") return true;
    }
    return false;
}

// The text of a title from `from`: up to its closing tag or the next tag
// that starts something else. Sets `after` to where reading goes on.
std::string titleText(const std::string& text, const std::string& lower, std::size_t from,
                      std::size_t& after) {
    std::size_t at = lower.find('<', from);
    while (at != std::string::npos && !startsEntryOrList(lower, at)) at = lower.find('<', at + 1);
    const std::size_t end = at == std::string::npos ? text.size() : at;
    after = end;
    if (at != std::string::npos && (lower.compare(at, 3, "</a") == 0 || lower.compare(at, 3, "</h") == 0)) {
        const std::size_t close = text.find('>', at);
        after = close == std::string::npos ? text.size() : close + 1;
    }
    return decodeEntities(std::string_view(text).substr(from, end - from));
}

bool declaresLegacyCharset(std::string_view bytes) {
    const std::string head = lowerAscii(bytes.substr(0, 2048));
    const auto at = head.find("charset=");
    if (at == std::string::npos) return false;
    const std::string_view charset = std::string_view(head).substr(at + 8, 12);
    for (const char* legacy : {"windows-1252", "iso-8859-1", "iso-8859-15", "latin1", "cp1252"})
        if (charset.starts_with(legacy)) return true;
    return false;
}

}  // namespace

std::optional<Bookmarks> parseBookmarkHtml(std::string_view bytes) {
    if (bookmarkFormatOf(bytes) != BookmarkFormat::Html) return std::nullopt;
    const std::string text = bookmarks::textOf(bytes, declaresLegacyCharset(bytes));
    const std::string lower = lowerAscii(text);
    bookmarks::Collector collector;
    std::string rootTitle = "Bookmarks";
    std::optional<std::string> folderName;  // an <H3> waiting for its list
    std::vector<bool> lists;                // per open <DL>: whether it opened a folder
    std::size_t i = 0;
    while ((i = lower.find('<', i)) != std::string::npos) {
        if (lower.compare(i, 4, "<!--") == 0) {
            const std::size_t end = lower.find("-->", i + 4);
            i = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        const auto tag = readTag(text, i);
        if (!tag) {
            ++i;
            continue;
        }
        i = tag->end;
        if (tag->closing) {
            if (tag->name == "dl" && !lists.empty()) {
                if (lists.back()) collector.closeFolder();
                lists.pop_back();
            }
            continue;
        }
        if (tag->name == "h1") {
            rootTitle = titleText(text, lower, i, i);
        } else if (tag->name == "h3") {
            folderName = titleText(text, lower, i, i);
        } else if (tag->name == "dl") {
            if (folderName) {
                collector.openFolder(*folderName);
            } else if (lists.empty()) {
                collector.openRoot(rootTitle);
            }
            // A list with no heading of its own goes on with the folder it is in.
            lists.push_back(folderName || lists.empty());
            folderName.reset();
        } else if (tag->name == "a") {
            folderName.reset();  // a heading with no list of its own was an empty folder
            const std::string title = titleText(text, lower, i, i);
            if (tag->hasHref) collector.add(title, tag->href);
            else collector.add(title, "");
        }
    }
    return std::move(collector).finish();
}

}  // namespace vantarel
