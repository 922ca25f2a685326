#pragma once
// Small bookmark files of each kind a browser writes, for the import tests.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "support/fixture.h"

namespace vantarel::testing {

// A Firefox places.sqlite at `path`, made with SQLite: the toolbar with a
// bookmark and a folder, the menu with a place: query and a bookmark with
// no title of its own, a tag (which repeats a bookmark), a separator.
// Kept open so its last bookmark stays in the write-ahead log, as while
// the browser runs; closed (and the log folded in) when it goes.
class PlacesFile {
public:
    explicit PlacesFile(const std::string& path);
    ~PlacesFile();
    PlacesFile(const PlacesFile&) = delete;
    PlacesFile& operator=(const PlacesFile&) = delete;
    // Runs SQL on it, for a test's own rows.
    void run(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// A Chromium-family Bookmarks file with a bookmark in each root, a folder
// in the bar and a javascript: bookmarklet.
std::string chromiumBookmarksFile();

// Writes `text` at `path`, making the folders it needs.
void writeFileAt(const std::string& path, const std::string& text);

// A home folder with a Chromium of two profiles ("Person 1" in Default, the
// default; "Work" in Profile 1) and a Firefox of two (default-release, the
// install's default, with PlacesFile's rows; "old", whose file is no database).
struct FakeBrowserHome {
    FakeBrowserHome();
    TempDir dir;
    std::string home = dir.path().string();
    std::unique_ptr<PlacesFile> places;
};

}  // namespace vantarel::testing
