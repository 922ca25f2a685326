/*
 * Tells bookmark formats apart by content and passes the bytes to the parser for the format found.
 * The SQLite signature is tested on the raw bytes; JSON and HTML are told apart from a decoded,
 * lower-cased start of the file. readBookmarks relies on that answer, and the HTML parser asks for
 * it again itself.
 */
#include "library/bookmarks.h"

#include "library/bookmarks_text.h"

namespace vantarel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<BookmarkFormat> bookmarkFormatOf(std::string_view bytes) {
    // The explicit length of 16 keeps the signature's closing NUL in the comparison; a plain
    // literal would stop before it.
    if (bytes.starts_with(std::string_view("SQLite format 3\0", 16))) return BookmarkFormat::Places;
    // Enough of the start to see what it is, as text whatever its encoding.
    const std::string head = bookmarks::lowerAscii(bookmarks::textOf(bytes.substr(0, 8192)));
    std::size_t first = 0;
    while (first < head.size() && isBlank(head[first])) ++first;
    if (first == head.size()) return std::nullopt;
    // A JSON object counts only if "roots" shows up within this head, so other JSON files are
    // refused here.
    if (head[first] == '{')
        return head.find("\"roots\"") != std::string::npos ? std::optional(BookmarkFormat::Chromium)
                                                            : std::nullopt;
    if (head[first] != '<') return std::nullopt;
    if (head.find("netscape-bookmark-file") != std::string::npos) return BookmarkFormat::Html;
    // Files written by hand or by other programs may lack the doctype.
    if (head.find("<dl") != std::string::npos && head.find("<dt") != std::string::npos)
        return BookmarkFormat::Html;
    return std::nullopt;
}

std::optional<Bookmarks> readBookmarks(std::string_view bytes, std::string_view wal,
                                       std::string& problem) {
    // Cleared first, so that an empty result with no problem text means the format was not
    // recognised.
    problem.clear();
    const auto format = bookmarkFormatOf(bytes);
    if (!format) return std::nullopt;
    switch (*format) {
        case BookmarkFormat::Html:
            return parseBookmarkHtml(bytes);
        case BookmarkFormat::Chromium: {
            auto read = parseChromiumBookmarks(bytes);
            if (!read) problem = "It looks like a browser's Bookmarks file but is damaged or cut short.";
            return read;
        }
        case BookmarkFormat::Places:
            return readPlacesDatabase(bytes, wal, problem);
    }
    return std::nullopt;
}

}  // namespace vantarel
