#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantarel {

// Browser bookmarks as read from a browser's file, before they become links.
struct Bookmark {
    std::string title;    // the bookmark's text, decoded and cleaned; the address when it had none
    std::string address;  // an http, https, ftp or file address
};

struct BookmarkFolder {
    std::string title;  // nested folders' names joined with " / "
    std::vector<Bookmark> bookmarks;
};

struct Bookmarks {
    // Folders that hold bookmarks, in the order they start in the file; a
    // folder's own bookmarks only (its subfolders come as folders of their own).
    std::vector<BookmarkFolder> folders;
    // Entries left out: addresses of other kinds (javascript:, data:, place:...),
    // or none, or too long to keep.
    std::size_t skipped = 0;
};

enum class BookmarkFormat {
    Html,      // the bookmark file every browser exports
    Chromium,  // a Chromium-family profile's "Bookmarks" JSON
    Places,    // a Firefox profile's places.sqlite
};

// What `bytes` are, by their content; nothing for anything else (our own
// backups included).
std::optional<BookmarkFormat> bookmarkFormatOf(std::string_view bytes);

// Each gives nothing when the bytes are not of its format; `problem` then
// says why in words when they looked like it.
std::optional<Bookmarks> parseBookmarkHtml(std::string_view bytes);
std::optional<Bookmarks> parseChromiumBookmarks(std::string_view bytes);
// `wal` is the database's write-ahead log as found beside it (empty when
// none): a running browser keeps its latest changes there.
std::optional<Bookmarks> readPlacesDatabase(std::string_view database, std::string_view wal,
                                            std::string& problem);

// Reads a file of any of the formats.
std::optional<Bookmarks> readBookmarks(std::string_view bytes, std::string_view wal,
                                       std::string& problem);

}  // namespace vantarel
