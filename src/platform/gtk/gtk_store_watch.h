#pragma once
#include <gio/gio.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {

// Tells, on the main loop and once a burst of changes has been quiet for a
// moment, that the file at a path (or where its link leads) may have
// changed. It watches the folders, not the file, so a file renamed over it,
// deleted or made again is seen as well as a write into it.
class FileWatch {
public:
    FileWatch(std::string path, std::function<void()> settled);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    static constexpr guint kQuietMs = 200;

private:
    struct Folder {
        GObjectPtr<GFileMonitor> monitor;
        std::string path;
        std::set<std::string> names;  // the files of interest in it
    };
    void follow();
    void stop();
    static void onEvent(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                        gpointer self);
    static gboolean onQuiet(gpointer self);

    std::string path_;
    std::string target_;
    std::function<void()> settled_;
    std::vector<Folder> folders_;
    SourceId quiet_;
};

}  // namespace vantarel::gtk
