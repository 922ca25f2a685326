#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/shell/glib_ptr.h"
#include "platform/status_item.h"

// A GtkStatusIcon, for X11 desktops that only have an XEmbed system tray.
namespace vantarel::gtkshell {

class FallbackIcon {
public:
    FallbackIcon(std::function<void()> leftClick, std::function<void()> rightClick);
    ~FallbackIcon();
    FallbackIcon(const FallbackIcon&) = delete;
    FallbackIcon& operator=(const FallbackIcon&) = delete;

    void setIcon(GdkPixbuf* pixbuf, const std::string& toolTip);
    // The icon is created on the first show.
    void setVisible(bool visible);
    bool visible() const { return visible_; }
    // Pops `menu` up at the icon, for the click being handled.
    void popUp(const std::vector<platform::MenuItem>& menu);

private:
    static void onActivate(GtkStatusIcon*, gpointer self);
    static void onPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self);
    static void onItemActivate(GtkMenuItem* item, gpointer self);
    void destroyMenu();

    std::function<void()> leftClick_;
    std::function<void()> rightClick_;
    GObjectPtr<GtkStatusIcon> icon_;
    GObjectPtr<GdkPixbuf> pixbuf_;
    std::string toolTip_;
    bool visible_ = false;
    GObjectPtr<GtkWidget> menu_;
    std::vector<platform::MenuItem> items_;
    guint button_ = 0;
    guint32 time_ = GDK_CURRENT_TIME;
};

}  // namespace vantarel::gtkshell
