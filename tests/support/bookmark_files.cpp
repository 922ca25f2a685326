/*
 * Builds browser bookmark data on disk: a SQLite database filled by one batch of SQL, a JSON text,
 * and a home folder that holds both kinds. FakeBrowserHome writes its plain files through
 * writeFileAt and its database through PlacesFile. The database connection lives as long as its
 * PlacesFile, so rows added later through run go to the same open file.
 */
#include "support/bookmark_files.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vantarel::testing {

// Folders come first because SQLite creates a missing file but not a missing folder. The path must
// be new: on a database already filled here, CREATE TABLE fails and the constructor throws.
PlacesFile::PlacesFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot make " + path);
    run(R"(
        PRAGMA journal_mode=WAL;
        PRAGMA wal_autocheckpoint=0;
        CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);
        CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
            parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT);
        INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________');
        INSERT INTO moz_bookmarks VALUES (2, 2, NULL, 1, 0, 'menu', 'menu________');
        INSERT INTO moz_bookmarks VALUES (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____');
        INSERT INTO moz_bookmarks VALUES (4, 2, NULL, 1, 2, 'tags', 'tags________');
        INSERT INTO moz_bookmarks VALUES (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____');
        INSERT INTO moz_bookmarks VALUES (6, 2, NULL, 1, 4, 'mobile', 'mobile______');
        INSERT INTO moz_places VALUES (1, 'https://www.mozilla.org/', 'Mozilla');
        INSERT INTO moz_places VALUES (2, 'place:sort=8&maxResults=10', 'Most Visited');
        INSERT INTO moz_places VALUES (3, 'https://news.example/', NULL);
        INSERT INTO moz_places VALUES (4, 'https://wiki.example/', 'Wiki page');
        INSERT INTO moz_bookmarks VALUES (10, 1, 1, 3, 0, 'Get Involved', 'b10');
        INSERT INTO moz_bookmarks VALUES (11, 2, NULL, 3, 1, 'Work', 'b11');
        INSERT INTO moz_bookmarks VALUES (12, 1, 4, 11, 0, NULL, 'b12');
        INSERT INTO moz_bookmarks VALUES (13, 1, 2, 2, 0, 'Most Visited', 'b13');
        INSERT INTO moz_bookmarks VALUES (14, 3, NULL, 2, 1, NULL, 'b14');
        INSERT INTO moz_bookmarks VALUES (15, 1, 3, 2, 2, NULL, 'b15');
        INSERT INTO moz_bookmarks VALUES (16, 2, NULL, 4, 0, 'reading', 'b16');
        INSERT INTO moz_bookmarks VALUES (17, 1, 1, 16, 0, NULL, 'b17');
    )");
}

PlacesFile::~PlacesFile() { sqlite3_close(db_); }

// Statements run in order and stop at the first failure; those before it stay committed unless the
// SQL opened a transaction. Rows from a SELECT are dropped, as no callback is given.
void PlacesFile::run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before the free, since SQLite owns that buffer.
        const std::string why = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

std::string chromiumBookmarksFile() {
    // The json delimiter is needed: the bookmarklet's void(0) is followed by a quote, which would
    // end a plain raw string there.
    return R"json({
  "checksum": "0123",
  "roots": {
    "bookmark_bar": {"children": [
        {"type": "url", "name": "Docs", "url": "https://docs.example/"},
        {"type": "folder", "name": "Dev", "children": [
            {"type": "url", "name": "Tracker", "url": "https://bugs.example/"},
            {"type": "url", "name": "Run it", "url": "javascript:void(0)"}]},
        {"type": "folder", "name": "Empty", "children": []}],
      "name": "Bookmarks bar", "type": "folder"},
    "other": {"children": [{"type": "url", "name": "", "url": "ftp://files.example/"}],
      "name": "Other bookmarks", "type": "folder"},
    "synced": {"children": [{"type": "url", "name": "Phone", "url": "https://m.example/"}],
      "type": "folder"}
  },
  "version": 1
})json";
}

// Replaces a file already there. The temporary stream closes at the end of its statement, so the
// text is on disk before the caller goes on.
void writeFileAt(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Members are destroyed in reverse order, so places closes its database before dir deletes the
// folder.
FakeBrowserHome::FakeBrowserHome() {
    writeFileAt(home + "/.config/chromium/Default/Bookmarks", chromiumBookmarksFile());
    writeFileAt(home + "/.config/chromium/Profile 1/Bookmarks",
                R"({"roots": {"bookmark_bar": {"name": "Bar", "children": [
                    {"type": "url", "name": "Work only", "url": "https://work.example/"}]}}})");
    // last_used holds the folder key "Profile 1", not the shown name "Work"; info_cache maps one
    // to the other.
    writeFileAt(home + "/.config/chromium/Local State",
                R"({"profile": {"last_used": "Profile 1", "info_cache": {
                    "Default": {"name": "Person 1"}, "Profile 1": {"name": "Work"}}}})");
    // A profile listed whose folder is gone is no choice.
    writeFileAt(home + "/.mozilla/firefox/profiles.ini",
                "[Profile1]\nName=old\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
                "[Profile2]\nName=gone\nIsRelative=1\nPath=gone.default\n\n"
                "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\n\n"
                "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\nLocked=1\n");
    places = std::make_unique<PlacesFile>(home + "/.mozilla/firefox/abcd.default-release/places.sqlite");
    // This profile carries Default=1 in profiles.ini while the Install section names the other, so
    // choosing by that flag alone lands on a file SQLite cannot read.
    writeFileAt(home + "/.mozilla/firefox/old.default/places.sqlite", "not a database");
}

}  // namespace vantarel::testing
