/*
 * Finds site icons in the databases that browsers keep on this machine. iconFor takes the lock,
 * lets refresh renew the open copies when the last look is old enough, then asks each copy for the
 * page's own icon before trying the whole site. refresh lists the profiles, keeps the connections
 * whose source is unchanged and has open copy the others. query picks the SQL for the browser
 * family, and firstImage runs it.
 */
#include "platform/gtk/gtk_favicons.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <iostream>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

// A browser adds icons while it runs: copies older than this are taken again
// when their source has changed.
constexpr std::int64_t kLookAgainUs = 60 * G_USEC_PER_SEC;
// Bigger is no icon cache we should copy.
constexpr goffset kMaxDatabaseBytes = 512 * 1024 * 1024;

// The Chromium family's profile folders under ~/.config.
const char* const kChromiumFolders[] = {"chromium", "google-chrome", "google-chrome-beta",
                                        "BraveSoftware/Brave-Browser", "vivaldi",
                                        "microsoft-edge"};

// Lists plain files as well as folders; a name with no database under it drops out in refresh,
// where modifiedTime gives 0. A missing folder gives an empty list.
std::vector<std::string> subfolders(const std::string& folder) {
    std::vector<std::string> found;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return found;
    while (const char* name = g_dir_read_name(dir)) found.push_back(folder + "/" + name);
    g_dir_close(dir);
    return found;
}

// 0 stands for a missing file or one that is not regular, and refresh skips those.
std::int64_t modifiedTime(const std::string& path) {
    GStatBuf st;
    if (g_stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_mtime) * G_USEC_PER_SEC;
}

bool copyFile(const std::string& from, const std::string& to) {
    GObjectPtr<GFile> source(g_file_new_for_path(from.c_str()));
    GObjectPtr<GFile> target(g_file_new_for_path(to.c_str()));
    GError* error = nullptr;
    const bool copied = g_file_copy(source.get(), target.get(),
                                    static_cast<GFileCopyFlags>(G_FILE_COPY_OVERWRITE | G_FILE_COPY_NOFOLLOW_SYMLINKS),
                                    nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return copied;
}

goffset sizeOf(const std::string& path) {
    GStatBuf st;
    return g_stat(path.c_str(), &st) == 0 ? static_cast<goffset>(st.st_size) : 0;
}

// "https://example.com:8080/", the start every page of the site shares.
std::string siteOf(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    std::string site;
    if (const char* host = g_uri_get_host(uri); host && *host) {
        site.append(g_uri_get_scheme(uri)).append("://").append(host);
        if (g_uri_get_port(uri) > 0) site.append(":").append(std::to_string(g_uri_get_port(uri)));
        site.append("/");
    }
    g_uri_unref(uri);
    return site;
}

// The first row's image of `sql` with its parameters bound: the page
// address (or the start of the site's, "https://host/"), the end of the
// site's addresses, and the pixel width wanted.
std::optional<std::string> firstImage(sqlite3* db, const char* sql, const std::string& address,
                                      int pixels) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
    // Every address starting "https://host/" sorts from it to "https://host0",
    // and nothing else does: the page address index finds them.
    std::string end = address;
    if (!end.empty() && end.back() == '/') end.back() = '0';
    sqlite3_bind_text(statement, 1, address.data(), static_cast<int>(address.size()), SQLITE_TRANSIENT);
    // The page queries use only ?1 and ?3; binding ?2 does no harm there and lets one function
    // serve all four queries.
    sqlite3_bind_text(statement, 2, end.data(), static_cast<int>(end.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(statement, 3, pixels);
    std::optional<std::string> image;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The bytes belong to the statement, so they are copied before it is finalized. A null or
        // empty image counts as none.
        const void* bytes = sqlite3_column_blob(statement, 0);
        const int size = sqlite3_column_bytes(statement, 0);
        if (bytes && size > 0) image.emplace(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    sqlite3_finalize(statement);
    return image;
}

// The smallest image at least as wide as wanted, else the widest.
#define VANTAREL_BEST_WIDTH(w) \
    " ORDER BY (" w " >= ?3) DESC, CASE WHEN " w " >= ?3 THEN " w " ELSE -" w " END LIMIT 1"

// With 32 wanted and widths 16, 48 and 64, the first sort key puts 48 and 64 ahead and the second
// puts 48 before 64. With only 16 and 24 the second key is -16 and -24, so 24 comes first.
constexpr const char* kChromiumPage =
    "SELECT b.image_data FROM icon_mapping m JOIN favicon_bitmaps b ON b.icon_id = m.icon_id"
    " WHERE m.page_url = ?1" VANTAREL_BEST_WIDTH("b.width");
// All pages of the site compete together, so the best width wins whichever page it belongs to.
constexpr const char* kChromiumSite =
    "SELECT b.image_data FROM icon_mapping m JOIN favicon_bitmaps b ON b.icon_id = m.icon_id"
    " WHERE m.page_url >= ?1 AND m.page_url < ?2" VANTAREL_BEST_WIDTH("b.width");
constexpr const char* kFirefoxPage =
    "SELECT i.data FROM moz_pages_w_icons p JOIN moz_icons_to_pages ip ON ip.page_id = p.id"
    " JOIN moz_icons i ON i.id = ip.icon_id WHERE p.page_url = ?1"
    VANTAREL_BEST_WIDTH("i.width");
// The width rule orders only the second part, not the site's root icons in the first. That part
// sits in a SELECT of its own because SQLite applies ORDER BY and LIMIT to a whole UNION, not to
// one member of it.
constexpr const char* kFirefoxSite =
    "SELECT i.data FROM moz_icons i WHERE i.icon_url >= ?1 AND i.icon_url < ?2 AND i.root = 1"
    " UNION ALL SELECT * FROM (SELECT i.data FROM moz_pages_w_icons p"
    " JOIN moz_icons_to_pages ip ON ip.page_id = p.id JOIN moz_icons i ON i.id = ip.icon_id"
    " WHERE p.page_url >= ?1 AND p.page_url < ?2" VANTAREL_BEST_WIDTH("i.width") ")";

#undef VANTAREL_BEST_WIDTH

}  // namespace

FaviconStore::FaviconStore(std::string home, std::string configHome)
    : home_(std::move(home)), configHome_(std::move(configHome)) {}

FaviconStore::~FaviconStore() {
    for (auto& database : databases_) close(database);
}

// Does nothing for a null db, which is what refresh leaves in an old entry whose connection it has
// taken over.
void FaviconStore::close(Database& database) {
    if (database.db) sqlite3_close_v2(database.db);
    database.db = nullptr;
}

void FaviconStore::refresh() {
    const std::int64_t now = g_get_monotonic_time();
    if (lastLook_ && now - lastLook_ < kLookAgainUs) return;
    // Set before the work, so a look that finds no database also counts and is not repeated for a
    // minute.
    lastLook_ = now;
    // The order here is the order iconFor asks in: Firefox profiles first, then the Chromium
    // folders as listed above.
    std::vector<std::pair<Kind, std::string>> sources;
    for (const auto& profile : subfolders(home_ + "/.mozilla/firefox"))
        sources.emplace_back(Kind::Firefox, profile + "/favicons.sqlite");
    for (const char* browser : kChromiumFolders)
        for (const auto& profile : subfolders(configHome_ + "/" + browser))
            sources.emplace_back(Kind::Chromium, profile + "/Favicons");
    std::vector<Database> next;
    for (auto& [kind, path] : sources) {
        const std::int64_t modified = modifiedTime(path);
        if (!modified) continue;
        // The time was read before any copying, so a write that comes later with a newer time is
        // noticed at the next look.
        Database database{kind, path, modified, nullptr};
        for (auto& held : databases_) {
            // An unchanged source passes its open connection on. The swap leaves null in the old
            // entry, so the closing loop below does not close a connection the new list uses.
            if (held.source == path && held.modified == modified) std::swap(database.db, held.db);
        }
        if (!database.db) open(database);
        // A source that could not be opened is left out; as no connection is held for it, the next
        // look tries it again.
        if (database.db) next.push_back(database);
    }
    for (auto& database : databases_) close(database);
    databases_ = std::move(next);
}

// Leaves database.db null on every failure, which is how refresh learns of it.
void FaviconStore::open(Database& database) {
    if (sizeOf(database.source) > kMaxDatabaseBytes) return;
    GError* error = nullptr;
    char* folder = g_dir_make_tmp("vantarel-icons-XXXXXX", &error);
    if (!folder) {
        std::cerr << "Cannot read the browsers' site icons: " << (error ? error->message : "") << std::endl;
        if (error) g_error_free(error);
        return;
    }
    const std::string copy = std::string(folder) + "/icons.db";
    // The journal too: what the browser wrote last may still be only there.
    const bool copied = copyFile(database.source, copy);
    const std::string journal = database.source + "-wal";
    // SQLite looks for the journal under the database's own name plus "-wal", so the copy has to
    // be named to match.
    if (copied && g_file_test(journal.c_str(), G_FILE_TEST_IS_REGULAR)) copyFile(journal, copy + "-wal");
    if (copied) {
        sqlite3* db = nullptr;
        // Opening alone does not read the file. The small query makes SQLite read the schema, so a
        // file that is no database is turned away here and not at the first icon lookup.
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK) {
            database.db = db;
        } else {
            // SQLite can hand out a connection even when opening fails, and it must be closed too;
            // a null one is accepted.
            sqlite3_close_v2(db);
        }
    }
    // Open, the connection keeps its files: the names go now, so nothing of
    // ours is left behind however the program ends.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) g_unlink((copy + suffix).c_str());
    // Only an empty folder can be removed, so this has to follow the unlinking.
    g_rmdir(folder);
    g_free(folder);
}

std::optional<std::string> FaviconStore::query(const Database& database, const std::string& address,
                                               bool wholeSite, int pixels) {
    const bool firefox = database.kind == Kind::Firefox;
    if (!wholeSite) return firstImage(database.db, firefox ? kFirefoxPage : kChromiumPage, address, pixels);
    const std::string site = siteOf(address);
    if (site.empty()) return std::nullopt;
    return firstImage(database.db, firefox ? kFirefoxSite : kChromiumSite, site, pixels);
}

std::optional<std::string> FaviconStore::iconFor(const std::string& address, int pixels) {
    // Held through the queries as well: another thread's refresh could close a connection in use,
    // and the connections are opened without SQLite's own mutex.
    std::lock_guard lock(mutex_);
    refresh();
    // The page's own icon in any browser first, then one of its site's.
    for (bool wholeSite : {false, true}) {
        // The first match ends the search, so widths are compared within one database and not
        // between browsers.
        for (const auto& database : databases_) {
            if (auto image = query(database, address, wholeSite, pixels)) return image;
        }
    }
    return std::nullopt;
}

}  // namespace vantarel::gtk
