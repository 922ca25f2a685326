// A Firefox profile's places.sqlite. Read from a private copy: the browser
// holds the file locked while it runs, and keeps its latest changes in the
// write-ahead log beside it, which the copy takes along and SQLite reads.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/bookmarks.h"
#include "library/bookmarks_text.h"

namespace vantarel {
namespace {

namespace fs = std::filesystem;

// A folder of our own for the copy, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "vantarel-places-XXXXXX").string();
        if (error) pattern = "/tmp/vantarel-places-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool writeCopy(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

struct Row {
    std::int64_t id = 0;
    int type = 0;  // 1 bookmark, 2 folder, 3 separator
    std::string title;
    std::string guid;
    std::string url;
    std::string pageTitle;
};

std::string column(sqlite3_stmt* statement, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close(handle); }
};

struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

constexpr const char* kQuery =
    "SELECT b.id, b.type, b.parent, b.title, b.guid, p.url, p.title "
    "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
    "ORDER BY b.parent, b.position, b.id";

void walk(std::int64_t folder, const std::map<std::int64_t, std::vector<Row>>& children,
          bookmarks::Collector& collector) {
    // Without recursion: a damaged file may nest deep, or even loop.
    struct Step {
        const std::vector<Row>* rows;
        std::size_t next;
    };
    std::vector<Step> stack;
    std::vector<std::int64_t> path{folder};
    const auto it = children.find(folder);
    if (it == children.end()) return;
    stack.push_back({&it->second, 0});
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next >= step.rows->size()) {
            stack.pop_back();
            path.pop_back();
            if (!stack.empty()) collector.closeFolder();
            continue;
        }
        const Row& row = (*step.rows)[step.next++];
        if (row.type == 1) {
            collector.add(row.title.empty() ? row.pageTitle : row.title, row.url);
        } else if (row.type == 2) {
            const auto sub = children.find(row.id);
            if (sub == children.end() || std::find(path.begin(), path.end(), row.id) != path.end())
                continue;
            collector.openFolder(row.title);
            stack.push_back({&sub->second, 0});
            path.push_back(row.id);
        }
    }
}

}  // namespace

std::optional<Bookmarks> readPlacesDatabase(std::string_view database, std::string_view wal,
                                            std::string& problem) {
    TempFolder folder;
    const fs::path copy = folder.path() / "places.sqlite";
    if (folder.path().empty() || !writeCopy(copy, database) ||
        (!wal.empty() && !writeCopy(folder.path() / "places.sqlite-wal", wal))) {
        problem = "No copy of it could be made to read (the temporary folder is not writable).";
        return std::nullopt;
    }
    Database db;
    // Read-only on the copy; the log beside it is still read, so the
    // browser's latest bookmarks are there.
    if (sqlite3_open_v2(copy.c_str(), &db.handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = std::string("SQLite could not open it: ") + sqlite3_errmsg(db.handle) + ".";
        return std::nullopt;
    }
    Statement statement;
    if (sqlite3_prepare_v2(db.handle, kQuery, -1, &statement.handle, nullptr) != SQLITE_OK) {
        problem = "It is an SQLite database but holds no Firefox bookmarks (no moz_bookmarks table).";
        return std::nullopt;
    }
    std::map<std::int64_t, std::vector<Row>> children;
    std::map<std::string, std::int64_t> roots;  // by guid
    int step;
    while ((step = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(statement.handle, 0);
        row.type = sqlite3_column_int(statement.handle, 1);
        const std::int64_t parent = sqlite3_column_int64(statement.handle, 2);
        row.title = column(statement.handle, 3);
        row.guid = column(statement.handle, 4);
        row.url = column(statement.handle, 5);
        row.pageTitle = column(statement.handle, 6);
        if (row.type == 2) roots.emplace(row.guid, row.id);
        children[parent].push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        problem = std::string("Reading it failed: ") + sqlite3_errmsg(db.handle) + ".";
        return std::nullopt;
    }
    bookmarks::Collector collector;
    // Firefox's own roots, in the order its library window shows them; the
    // tags root is left out (its entries repeat bookmarks found elsewhere).
    // The menu's folders are named without it, as Firefox's own export has them.
    const std::pair<const char*, const char*> known[] = {{"toolbar_____", "Bookmarks Toolbar"},
                                                          {"menu________", "Bookmarks Menu"},
                                                          {"unfiled_____", "Other Bookmarks"},
                                                          {"mobile______", "Mobile Bookmarks"}};
    for (const auto& [guid, name] : known) {
        const auto root = roots.find(guid);
        if (root == roots.end()) continue;
        if (std::string_view(guid) == "menu________") collector.openRoot(name);
        else collector.openFolder(name);
        walk(root->second, children, collector);
        collector.closeFolder();
    }
    return std::move(collector).finish();
}

}  // namespace vantarel
