#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/xembed_tray.h"
#include "platform/status_item.h"

// A GtkStatusIcon, for X11 desktops that only have an XEmbed system tray. It
// is shown only while such a tray exists: undocked, GTK would show the icon
// as a little window of its own.
namespace vantarel::gtkshell {

class FallbackIcon {
public:
    FallbackIcon(std::function<void()> leftClick, std::function<void()> rightClick);
    ~FallbackIcon();
    FallbackIcon(const FallbackIcon&) = delete;
    FallbackIcon& operator=(const FallbackIcon&) = delete;

    void setIcon(GdkPixbuf* pixbuf, const std::string& toolTip);
    void setToolTip(const std::string& toolTip);
    // Whether the icon is wanted; it is created the first time it is wanted
    // and a tray is there to take it.
    void setVisible(bool visible);
    bool visible() const { return visible_; }
    // Pops `menu` up at the icon, for the click being handled.
    void popUp(const std::vector<platform::MenuItem>& menu);

private:
    static void onActivate(GtkStatusIcon*, gpointer self);
    static void onPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self);
    static void onItemActivate(GtkMenuItem* item, gpointer self);
    void destroyMenu();
    // Shows or hides the icon as wanted and as the tray allows.
    void apply();

    std::function<void()> leftClick_;
    std::function<void()> rightClick_;
    GObjectPtr<GtkStatusIcon> icon_;
    GObjectPtr<GdkPixbuf> pixbuf_;
    std::string toolTip_;
    bool visible_ = false;
    std::unique_ptr<XEmbedTrayWatch> tray_;
    GObjectPtr<GtkWidget> menu_;
    std::vector<platform::MenuItem> items_;
    guint button_ = 0;
    guint32 time_ = GDK_CURRENT_TIME;
};

}  // namespace vantarel::gtkshell
