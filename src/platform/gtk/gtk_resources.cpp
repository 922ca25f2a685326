#include "platform/gtk/gtk_resources.h"

#include <glib.h>

#include "platform/gtk/glib_ptr.h"

#ifndef VANTAREL_DATADIR_FROM_BINDIR
#define VANTAREL_DATADIR_FROM_BINDIR "../share/vantarel"
#endif

namespace vantarel::gtk {

std::optional<std::string> FolderResources::pathForResource(const std::string& name,
                                                            const std::string& type) {
    const std::string file = type.empty() ? name : name + "." + type;
    for (const auto& folder : folders_) {
        std::string path = takeString(g_build_filename(folder.c_str(), file.c_str(), nullptr));
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
    }
    return std::nullopt;
}

std::vector<std::string> defaultResourceFolders() {
    // An explicit folder is the whole search: templates from it and others
    // mixed silently would be hard to tell apart.
    if (const char* fromEnvironment = g_getenv("VANTAREL_RESOURCES"); fromEnvironment &&
                                                                       *fromEnvironment) {
        return {fromEnvironment};
    }
    // Only folders found from the program itself: no path of the machine
    // that built it, so a package or a copied install finds its own files.
    std::vector<std::string> folders;
    if (char* exe = g_file_read_link("/proc/self/exe", nullptr)) {
        const std::string dir = takeString(g_path_get_dirname(exe));
        g_free(exe);
        folders.push_back(dir + "/resources");
        folders.push_back(dir + "/" VANTAREL_DATADIR_FROM_BINDIR);
    }
    return folders;
}

}  // namespace vantarel::gtk
