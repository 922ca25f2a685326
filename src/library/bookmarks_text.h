#pragma once
// What the bookmark readers share: turning a file's bytes into text, and
// collecting folders and bookmarks as they are met.
#include <string>
#include <string_view>
#include <vector>

#include "library/bookmarks.h"

namespace vantarel::bookmarks {

// The bytes as UTF-8 text: a byte order mark (UTF-8 or UTF-16) is honoured
// and dropped; bytes that are not UTF-8 are read as Windows-1252, the
// encoding of old exports, each alone (`legacy`: all of them, as a file
// that declares that encoding asks).
std::string textOf(std::string_view bytes, bool legacy = false);

// HTML character references (&amp; &#39; &#x1F600; ...) decoded; an unknown
// one stays as written.
std::string decodeEntities(std::string_view text);

// ASCII lower case, every other byte as it is.
std::string lowerAscii(std::string_view text);

// Gathers the folders of a bookmark tree in the order they open. A folder's
// bookmarks go to the innermost open folder; one met with no folder open
// goes to a folder named "Bookmarks".
class Collector {
public:
    // A top folder whose children are named without it (a file's own title,
    // "Bookmarks bar" as a root).
    void openRoot(std::string_view name);
    // A folder inside the open one, named after the path to it.
    void openFolder(std::string_view name);
    void closeFolder();
    // Takes the bookmark when its address is one a link can open; else
    // counts it as skipped.
    void add(std::string_view title, std::string_view address);
    Bookmarks finish() &&;

private:
    struct Open {
        std::size_t index;
        std::string childPrefix;
    };
    void open(std::string title, std::string childPrefix);
    std::vector<Open> open_;
    Bookmarks out_;
};

}  // namespace vantarel::bookmarks
