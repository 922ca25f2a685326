// The site icons read from the browsers' own databases: Firefox's and the
// Chromium family's layouts, a browser that is running (its newest rows
// only in the journal, a write transaction open), and files that are no
// database at all; the browsers' files are never changed.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "backend_test_support.h"
#include "platform/gtk/gtk_favicons.h"
#include "platform/gtk/gtk_icon_render.h"

using vantarel::gtk::FaviconStore;
using namespace backend_test;

namespace {

// A database written as the browser does; `open` keeps the connection.
struct Db {
    explicit Db(const fs::path& path, const char* schema) {
        // SQLite creates the file but not the folders above it.
        fs::create_directories(path.parent_path());
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // With the journal in WAL mode and automatic checkpoints off, committed rows stay in the
        // "-wal" file beside the database. A reader that looked at the main file alone would miss
        // them.
        run("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
        run(schema);
    }
    // Closing the last connection moves the journal into the main file, so a Db has to stay alive
    // for as long as a test wants its rows in the journal.
    ~Db() { sqlite3_close(db); }
    // Takes several statements in one string. A failed ASSERT leaves only this function, and the
    // caller carries on.
    void run(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // `sql` with one blob parameter.
    void insert(const std::string& sql, const std::string& blob) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the caller's string
        // need not outlive the call. The image goes in as a parameter and needs no quoting.
        sqlite3_bind_blob(statement, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    sqlite3* db = nullptr;
};

// A page reaches its icons through moz_icons_to_pages, which may link one page to several sizes.
// An icon of the site as a whole has root set and needs no page.
constexpr const char* kFirefox =
    "CREATE TABLE moz_icons (id INTEGER PRIMARY KEY, icon_url TEXT NOT NULL, fixed_icon_url_hash INTEGER"
    " NOT NULL DEFAULT 0, width INTEGER NOT NULL DEFAULT 0, root INTEGER NOT NULL DEFAULT 0, color INTEGER,"
    " expire_ms INTEGER NOT NULL DEFAULT 0, data BLOB);"
    "CREATE TABLE moz_pages_w_icons (id INTEGER PRIMARY KEY, page_url TEXT NOT NULL, page_url_hash INTEGER"
    " NOT NULL DEFAULT 0);"
    "CREATE TABLE moz_icons_to_pages (page_id INTEGER NOT NULL, icon_id INTEGER NOT NULL, expire_ms INTEGER"
    " NOT NULL DEFAULT 0, PRIMARY KEY (page_id, icon_id)) WITHOUT ROWID;";
// Here icon_mapping leads from a page to an icon, and favicon_bitmaps holds that icon's images,
// one row for each size.
constexpr const char* kChromium =
    "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url LONGVARCHAR NOT NULL, icon_type INTEGER DEFAULT 1);"
    "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER NOT NULL, last_updated INTEGER"
    " DEFAULT 0, image_data BLOB, width INTEGER DEFAULT 0, height INTEGER DEFAULT 0, last_requested INTEGER"
    " NOT NULL DEFAULT 0);"
    "CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url LONGVARCHAR NOT NULL, icon_id INTEGER);";

// Lists what is left of the store's temporary copies. The paths are joined into one string, so a
// failed comparison with "" prints what was found.
std::string tempEntries() {
    std::string names;
    for (const auto& entry : fs::directory_iterator(g_get_tmp_dir()))
        if (entry.path().filename().string().starts_with("vantarel-icons-")) names += entry.path().string() + " ";
    return names;
}

class FaviconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh folder. Its prefix differs from the one tempEntries looks for, so
        // the folder is not mistaken for a leftover copy.
        char* made = g_dir_make_tmp("favicons-test-XXXXXX", nullptr);
        ASSERT_TRUE(made);
        root = made;
        g_free(made);
    }
    // Runs after the test body has ended, when its Db objects are destroyed and the databases are
    // closed.
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FaviconsTest, PagesThenTheirSitesInEachBrowsersLayoutFromCopies) {
    const fs::path firefoxFile = root / "home/.mozilla/firefox/x1.default-esr/favicons.sqlite";
    Db firefox(firefoxFile, kFirefox);
    firefox.insert("INSERT INTO moz_icons (id, icon_url, width, data) VALUES (1, 'https://fx.example/a.png', 16, ?1)", "fx-16");
    firefox.insert("INSERT INTO moz_icons (id, icon_url, width, data) VALUES (2, 'https://fx.example/b.png', 64, ?1)", "fx-64");
    // Linked to no page below, so only the fallback to the site's own icon can find it.
    firefox.insert("INSERT INTO moz_icons (id, icon_url, width, root, data) VALUES (3, 'https://fx.example/favicon.ico', 32, 1, ?1)", "fx-root");
    firefox.run("INSERT INTO moz_pages_w_icons VALUES (1, 'https://fx.example/docs', 0);"
                "INSERT INTO moz_icons_to_pages VALUES (1, 1, 0), (1, 2, 0);");
    const fs::path chromiumFile = root / "config/google-chrome/Profile 1/Favicons";
    Db chromium(chromiumFile, kChromium);
    chromium.run("INSERT INTO favicons VALUES (7, 'https://cr.example/favicon.ico', 1);"
                 "INSERT INTO icon_mapping (page_url, icon_id) VALUES ('https://cr.example/home', 7);");
    chromium.insert("INSERT INTO favicon_bitmaps (icon_id, image_data, width, height) VALUES (7, ?1, 16, 16)", "cr-16");
    // A running browser: what it wrote last is in its journal, and it has a
    // change of its own under way.
    firefox.run("BEGIN IMMEDIATE; INSERT INTO moz_pages_w_icons VALUES (2, 'https://fx.example/unsaved', 0);"
                "INSERT INTO moz_icons_to_pages VALUES (2, 2, 0);");
    // Confirms that the set-up worked: the rows are in a journal, as the cases below need.
    ASSERT_TRUE(fs::exists(fs::path(firefoxFile.string() + "-wal")));
    // What is not a database is passed over.
    writeFile(root / "config/chromium/Default/Favicons", "not a database");
    // Taken after the last write to this database and before the store exists, so any later
    // difference is the store's doing.
    const auto before = fs::last_write_time(chromiumFile);
    const std::string chromiumBytes = readFile(chromiumFile);

    // Firefox's profile lies under the home folder and the Chromium ones under the configuration
    // folder, so the store is given both.
    FaviconStore store((root / "home").string(), (root / "config").string());
    // The refused addresses are near misses: "cr.example.evil" begins with a known host's name but
    // is another host, and "http" is another scheme than the stored "https". An icon smaller than
    // asked is still returned, as the 16 pixel one is for 32.
    const struct {
        const char* address;
        int pixels;
        std::optional<std::string> image;
    } cases[] = {
        {"https://fx.example/docs", 16, "fx-16"},
        {"https://fx.example/docs", 17, "fx-64"},   // the smallest big enough
        {"https://fx.example/docs", 200, "fx-64"},  // else the biggest
        {"https://fx.example/elsewhere", 16, "fx-root"},  // the site's own icon
        {"https://fx.example/unsaved", 16, "fx-root"},    // not saved: not seen
        {"https://cr.example/home", 32, "cr-16"},
        {"https://cr.example/other?q=1", 32, "cr-16"},
        {"https://cr.example.evil/home", 32, std::nullopt},
        {"http://cr.example/home", 32, std::nullopt},
        {"https://none.example/", 32, std::nullopt},
        {"not an address", 32, std::nullopt},
    };
    // Firefox's write transaction is open during all these lookups, so they have to work while
    // another connection holds the write lock.
    for (const auto& c : cases) EXPECT_EQ(store.iconFor(c.address, c.pixels), c.image) << c.address << " " << c.pixels;
    // Only now is the unsaved change dropped. Earlier, the unsaved page would have been missing
    // for the wrong reason.
    firefox.run("ROLLBACK");
    EXPECT_EQ(fs::last_write_time(chromiumFile), before);
    EXPECT_EQ(readFile(chromiumFile), chromiumBytes) << "the browser's file is only read";
    EXPECT_EQ(tempEntries(), "") << "nothing of the copies is left";
}

TEST_F(FaviconsTest, StoredImagesOfAnyTypeAreDrawnAtTheSizeAsked) {
    // Twice as wide as it is high, so that a drawing which stretched the image to a square would
    // show.
    GdkPixbuf* square = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 24);
    // A new pixbuf's memory is not cleared, so it is filled before it is saved. The colour is in
    // RGBA order, opaque magenta.
    gdk_pixbuf_fill(square, 0xff00ffff);
    gchar* bytes = nullptr;
    gsize size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(square, &bytes, &size, "png", nullptr, nullptr));
    // Built with the length, because PNG data contains zero bytes and would be cut at the first
    // one. The copy lets the buffer be freed.
    const std::string wide(bytes, size);
    g_free(bytes);
    g_object_unref(square);
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' fill='#0c8'/></svg>";
    // The longer side becomes 36 and the shape is kept: 48 by 24 times 0.75 is 36 by 18. The
    // drawing of 16 by 16 is enlarged to 36 by 36.
    for (const auto& [image, width, height] : {std::tuple{wide, 36, 18}, std::tuple{svg, 36, 36}}) {
        const std::string png = vantarel::gtk::pngFromImage(image, 36);
        ASSERT_FALSE(png.empty());
        // The loader accepts nothing but PNG, so this also checks the format of what came back.
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr));
        // The loader must be closed before the picture is used, and closing fails if the data was
        // incomplete.
        ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
        // The pixbuf belongs to the loader, so it is measured before the loader is released and is
        // not released itself.
        GdkPixbuf* drawn = gdk_pixbuf_loader_get_pixbuf(loader);
        EXPECT_EQ(gdk_pixbuf_get_width(drawn), width);
        EXPECT_EQ(gdk_pixbuf_get_height(drawn), height);
        g_object_unref(loader);
    }
    // The first bytes look like a GIF but no image follows. Data that cannot be drawn gives an
    // empty string, as no data does.
    EXPECT_EQ(vantarel::gtk::pngFromImage("GIF89a garbage", 36), "");
    EXPECT_EQ(vantarel::gtk::pngFromImage("", 36), "");
}

}  // namespace
