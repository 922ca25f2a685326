#pragma once
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/status_item.h"

// The tray menu exported over com.canonical.dbusmenu; the host draws it.
namespace vantarel::gtkshell {

class ExportedMenu {
public:
    using Source = std::function<std::vector<platform::MenuItem>()>;

    // Exports an empty menu at `objectPath` on the session bus; it is filled
    // from `source` now and each time a host is about to show it.
    ExportedMenu(const char* objectPath, Source source);
    ~ExportedMenu();
    ExportedMenu(const ExportedMenu&) = delete;
    ExportedMenu& operator=(const ExportedMenu&) = delete;

    void show(std::vector<platform::MenuItem> menu);
    void refresh() { show(source_()); }

private:
    static gboolean onAboutToShow(DbusmenuMenuitem* root, gpointer self);
    static void onActivated(DbusmenuMenuitem* item, guint timestamp, gpointer self);
    bool sameShape(const std::vector<platform::MenuItem>& menu) const;
    void rebuild();
    void clear();
    static void applyProperties(DbusmenuMenuitem* item, const platform::MenuItem& entry);

    Source source_;
    GObjectPtr<DbusmenuServer> server_;
    GObjectPtr<DbusmenuMenuitem> root_;
    std::vector<DbusmenuMenuitem*> children_;  // owned by root_
    std::vector<platform::MenuItem> items_;
    SourceId refreshLater_;
};

}  // namespace vantarel::gtkshell
