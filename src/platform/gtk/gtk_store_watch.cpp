/*
 * Watches the folder of a path, and the folder its link leads to, with directory monitors, and
 * turns their events into one call of settled_ after a quiet spell. An event on a name of interest
 * has onEvent set a timer; when it fires, onQuiet lets follow look the link up again and then
 * makes the call.
 */
#include "platform/gtk/gtk_store_watch.h"

#include <algorithm>

#include "platform/gtk/gtk_atomic_write.h"

namespace vantarel::gtk {
namespace {

std::string folderOf(const std::string& path) { return takeString(g_path_get_dirname(path.c_str())); }
std::string nameOf(const std::string& path) { return takeString(g_path_get_basename(path.c_str())); }

// An event may come without a second file; the empty name it gets here matches no entry, since a
// basename is never empty.
std::string nameOf(GFile* file) { return file ? takeString(g_file_get_basename(file)) : ""; }

}  // namespace

FileWatch::FileWatch(std::string path, std::function<void()> settled)
    : path_(std::move(path)), settled_(std::move(settled)) {
    follow();
}

FileWatch::~FileWatch() { stop(); }

void FileWatch::stop() {
    for (auto& folder : folders_) {
        // The handler carries a bare pointer to this object, so it goes before the monitor does.
        g_signal_handlers_disconnect_by_data(folder.monitor.get(), this);
        g_file_monitor_cancel(folder.monitor.get());
    }
    folders_.clear();
}

// Watches the link's folder and, when the link leads elsewhere, the target's;
// again whenever the link has come to lead somewhere new.
void FileWatch::follow() {
    const std::string target = resolveLinks(path_).value_or(path_);
    if (target == target_ && !folders_.empty()) return;
    stop();
    target_ = target;
    std::vector<std::pair<std::string, std::string>> wanted = {{folderOf(path_), nameOf(path_)}};
    // A link /a/x to /b/y gives two folders, /a with x and /b with y; a link to /a/y gives one
    // monitor on /a with both names.
    if (target_ != path_) wanted.emplace_back(folderOf(target_), nameOf(target_));
    for (const auto& [folder, name] : wanted) {
        auto same = std::find_if(folders_.begin(), folders_.end(),
                                 [&](const Folder& known) { return known.path == folder; });
        if (same != folders_.end()) {
            same->names.insert(name);
            continue;
        }
        GObjectPtr<GFile> file(g_file_new_for_path(folder.c_str()));
        GObjectPtr<GFileMonitor> monitor(g_file_monitor_directory(
            file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
        if (!monitor) continue;
        g_signal_connect(monitor.get(), "changed", G_CALLBACK(onEvent), this);
        folders_.push_back({std::move(monitor), folder, {name}});
    }
}

void FileWatch::onEvent(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent,
                        gpointer data) {
    auto* self = static_cast<FileWatch*>(data);
    for (const auto& folder : self->folders_) {
        if (folder.monitor.get() != monitor) continue;
        // A rename names the file it came from and the one it became.
        if (folder.names.count(nameOf(file)) || folder.names.count(nameOf(other))) {
            // Each event sets the wait anew: changes at 0, 150 and 300 ms lead to one call at
            // about 500 ms.
            self->quiet_.reset(g_timeout_add(kQuietMs, onQuiet, self));
        }
    }
}

gboolean FileWatch::onQuiet(gpointer data) {
    auto* self = static_cast<FileWatch*>(data);
    self->quiet_.forget();
    // Before the call, so that a link changed in this burst is already watched at its new target
    // when settled_ runs.
    self->follow();
    self->settled_();
    return G_SOURCE_REMOVE;
}

}  // namespace vantarel::gtk
