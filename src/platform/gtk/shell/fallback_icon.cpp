/*
 * Shows a tray icon and its menu through GtkStatusIcon. Visibility has two inputs, the caller's
 * wish and whether XEmbedTrayWatch sees a tray, and apply() joins them whenever either changes.
 * The icon is made the first time both hold and is then hidden and shown again, so the picture and
 * tooltip are stored for use at that point. A right click notes its button and time before the
 * handler runs, and popUp() uses them to open the menu, whose entries find their actions by index
 * in items_.
 */
#include "platform/gtk/shell/fallback_icon.h"

// GtkStatusIcon is deprecated in GTK3 but is the one XEmbed tray client GTK
// has; it is used only where no StatusNotifierWatcher exists.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace vantarel::gtkshell {

namespace {
constexpr const char* kIndexKey = "vantarel-menu-index";

// A GTK menu works through a pointer grab: the pointer of the event being
// handled, else the seat's. A remote or headless session may have neither,
// and GTK would not check: then there is no menu to show.
bool menuCanGrab(GdkDisplay* display) {
    if (GdkDevice* device = gtk_get_current_event_device()) {
        if (gdk_device_get_display(device) == display) {
            // A keyboard cannot carry the pointer grab itself, so it passes only when it is paired
            // with another device. A device of another display says nothing about this one, and
            // the seat is asked instead.
            return gdk_device_get_source(device) != GDK_SOURCE_KEYBOARD ||
                   gdk_device_get_associated_device(device) != nullptr;
        }
    }
    GdkSeat* seat = gdk_display_get_default_seat(display);
    return seat && gdk_seat_get_pointer(seat);
}
}  // namespace

FallbackIcon::FallbackIcon(std::function<void()> leftClick, std::function<void()> rightClick)
    : leftClick_(std::move(leftClick)), rightClick_(std::move(rightClick)) {}

FallbackIcon::~FallbackIcon() {
    // The menu's entries hold this object as their signal data, so the menu must go before the
    // object does.
    destroyMenu();
    if (icon_) {
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        gtk_status_icon_set_visible(icon_.get(), FALSE);
    }
}

void FallbackIcon::setIcon(GdkPixbuf* pixbuf, const std::string& toolTip) {
    // Takes a reference of its own before the old picture is let go, so passing the same pixbuf
    // again is fine.
    pixbuf_.reset(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
    toolTip_ = toolTip;
    if (!icon_) return;
    if (pixbuf_) gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf_.get());
    gtk_status_icon_set_tooltip_text(icon_.get(), toolTip_.c_str());
}

void FallbackIcon::setToolTip(const std::string& toolTip) {
    toolTip_ = toolTip;
    if (icon_) gtk_status_icon_set_tooltip_text(icon_.get(), toolTip_.c_str());
}

void FallbackIcon::setVisible(bool visible) {
    visible_ = visible;
    // The watch is made on the first show and kept while hidden; apply() checks visible_ itself,
    // so a tray that appears meanwhile shows nothing.
    if (visible && !tray_)
        tray_ = std::make_unique<XEmbedTrayWatch>([this](bool) { apply(); });
    apply();
}

void FallbackIcon::apply() {
    const bool show = visible_ && tray_ && tray_->present();
    if (!show) {
        // The menu is placed by the icon, so it does not stay open once the icon is hidden.
        destroyMenu();
        if (icon_) gtk_status_icon_set_visible(icon_.get(), FALSE);
        return;
    }
    if (!icon_) {
        icon_.reset(pixbuf_ ? gtk_status_icon_new_from_pixbuf(pixbuf_.get())
                            : gtk_status_icon_new());
        gtk_status_icon_set_title(icon_.get(), "Vantarel");
        gtk_status_icon_set_tooltip_text(icon_.get(), toolTip_.c_str());
        g_signal_connect(icon_.get(), "activate", G_CALLBACK(&FallbackIcon::onActivate), this);
        g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(&FallbackIcon::onPopupMenu), this);
    }
    gtk_status_icon_set_visible(icon_.get(), TRUE);
}

void FallbackIcon::onActivate(GtkStatusIcon*, gpointer self) {
    // Calls a copy, which stays whole even if the click ends up destroying this object.
    if (auto handler = static_cast<FallbackIcon*>(self)->leftClick_) handler();
}

void FallbackIcon::onPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer data) {
    auto* self = static_cast<FallbackIcon*>(data);
    self->button_ = button;
    self->time_ = time;
    if (auto handler = self->rightClick_) handler();
}

void FallbackIcon::popUp(const std::vector<platform::MenuItem>& menu) {
    if (!icon_ || !gtk_status_icon_get_visible(icon_.get())) return;
    if (!menuCanGrab(gdk_screen_get_display(gtk_status_icon_get_screen(icon_.get())))) return;
    // The old entries index the old items_, so their menu goes before the list is replaced.
    destroyMenu();
    items_ = menu;
    GtkWidget* gtkMenu = gtk_menu_new();
    // A new menu has a floating reference; sinking it makes it ours, to be released in
    // destroyMenu().
    menu_.reset(GTK_WIDGET(g_object_ref_sink(gtkMenu)));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& entry = items_[i];
        GtkWidget* item;
        if (entry.separator) {
            item = gtk_separator_menu_item_new();
        } else if (entry.checkable) {
            item = gtk_check_menu_item_new_with_label(entry.title.c_str());
            // Setting a check mark emits "activate", so this must come before the handler is
            // connected below, or building the menu would run the action of a checked entry.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
        } else {
            item = gtk_menu_item_new_with_label(entry.title.c_str());
        }
        if (!entry.separator) {
            // The index counts separators as well: in a list of entry, separator, entry, the last
            // one carries 2 and matches items_[2].
            g_object_set_data(G_OBJECT(item), kIndexKey, GSIZE_TO_POINTER(i));
            g_signal_connect(item, "activate", G_CALLBACK(&FallbackIcon::onItemActivate), this);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), item);
    }
    gtk_widget_show_all(gtkMenu);
    gtk_menu_popup(GTK_MENU(gtkMenu), nullptr, nullptr, gtk_status_icon_position_menu,
                   icon_.get(), button_, time_);
}

void FallbackIcon::onItemActivate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<FallbackIcon*>(data);
    const std::size_t index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), kIndexKey));
    if (index >= self->items_.size()) return;
    // Copied: the action may pop up another menu, which replaces items_.
    auto action = self->items_[index].action;
    if (action) action();
}

void FallbackIcon::destroyMenu() {
    if (!menu_) return;
    // Destroying makes GTK let go of the menu and close it; the reset then drops our own
    // reference.
    gtk_widget_destroy(menu_.get());
    menu_.reset();
}

}  // namespace vantarel::gtkshell

G_GNUC_END_IGNORE_DEPRECATIONS
