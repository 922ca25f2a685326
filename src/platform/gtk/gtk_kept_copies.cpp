/*
 * Names dated copies of a file and removes the older ones. keptName() builds a name from the local
 * time and orderOf() reads the same pattern back, so a change to one needs the matching change in
 * the other. pruneKept() lists a folder, takes just the regular files whose names fit, sorts them
 * by time and attempt, and unlinks the oldest.
 */
#include "platform/gtk/gtk_kept_copies.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

constexpr size_t kTime = 15;  // YYYYmmdd-HHMMSS

// The time and attempt in a name keptName made, to order copies by;
// nothing for any other name.
std::optional<std::pair<std::string, int>> orderOf(const std::string& name,
                                                   const std::string& start,
                                                   const std::string& suffix) {
    // The length test keeps start and suffix from sharing characters: with "a-" and "-b", the name
    // "a-b" fits both yet has 3 characters, not 4, and the subtraction below would wrap around.
    if (name.size() < start.size() + suffix.size() || !name.starts_with(start) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string rest = name.substr(start.size(), name.size() - start.size() - suffix.size());
    if (rest.size() < kTime || rest[8] != '-') return std::nullopt;
    for (size_t i = 0; i < kTime; ++i) {
        if (i != 8 && !g_ascii_isdigit(rest[i])) return std::nullopt;
    }
    if (rest.size() == kTime) return std::make_pair(rest, 1);
    // "-N", N of at most two digits, as keptName's callers try
    if (rest[kTime] != '-' || rest.size() < kTime + 2 || rest.size() > kTime + 3)
        return std::nullopt;
    for (size_t i = kTime + 1; i < rest.size(); ++i) {
        if (!g_ascii_isdigit(rest[i])) return std::nullopt;
    }
    // The attempt becomes a number so that 2 sorts before 10, which as text it would not.
    return std::make_pair(rest.substr(0, kTime), std::stoi(rest.substr(kTime + 1)));
}

}  // namespace

std::string timestamp() {
    GDateTime* now = g_date_time_new_now_local();
    std::string text = takeString(g_date_time_format(now, "%Y%m%d-%H%M%S"));
    g_date_time_unref(now);
    return text;
}

std::string keptName(const std::string& stem, const char* kind, const std::string& suffix,
                     int attempt) {
    std::string name = stem + kind + timestamp();
    if (attempt > 1) name += '-' + std::to_string(attempt);
    return name + suffix;
}

void pruneKept(const std::string& folder, const std::string& start, const std::string& suffix,
               int keep) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return;
    std::vector<std::pair<std::pair<std::string, int>, std::string>> copies;
    while (const char* entry = g_dir_read_name(dir)) {
        const auto order = orderOf(entry, start, suffix);
        const std::string path = folder + "/" + entry;
        struct stat st {};
        // lstat does not follow links, so a symbolic link with a fitting name is left alone.
        if (order && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            copies.emplace_back(*order, path);
    }
    g_dir_close(dir);
    // Also keeps the subtraction below from wrapping. With 7 copies and a keep of 5, the first 2
    // of the sorted list remain to be unlinked.
    if (copies.size() <= static_cast<size_t>(keep)) return;
    std::sort(copies.begin(), copies.end());
    copies.resize(copies.size() - static_cast<size_t>(keep));  // the oldest
    for (const auto& copy : copies) g_unlink(copy.second.c_str());
}

}  // namespace vantarel::gtk
