#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantarel::gtk {

// The site icons the user's own browsers keep (Firefox's favicons.sqlite,
// the Chromium family's Favicons), read from copies in a folder of our own
// so that a running browser's lock and its files are never touched.
// Nothing here goes to the network. Safe on any thread.
class FaviconStore {
public:
    // Browsers' folders under `home` and `configHome` (~/.config).
    FaviconStore(std::string home, std::string configHome);
    ~FaviconStore();
    FaviconStore(const FaviconStore&) = delete;
    FaviconStore& operator=(const FaviconStore&) = delete;

    // The stored image (PNG, ICO, SVG: as the browser kept it) for the page
    // at `address`, else for another page of its site; the smallest at least
    // `pixels` wide, else the largest. Nothing when no browser has one.
    std::optional<std::string> iconFor(const std::string& address, int pixels);

private:
    enum class Kind { Firefox, Chromium };
    struct Database {
        Kind kind;
        std::string source;
        std::int64_t modified = 0;  // of the source when copied
        sqlite3* db = nullptr;
    };
    void refresh();
    void open(Database& database);
    static void close(Database& database);
    std::optional<std::string> query(const Database& database, const std::string& address,
                                     bool wholeSite, int pixels);

    std::string home_;
    std::string configHome_;
    std::mutex mutex_;
    std::vector<Database> databases_;
    std::int64_t lastLook_ = 0;  // monotonic microseconds; 0: never looked
};

}  // namespace vantarel::gtk
