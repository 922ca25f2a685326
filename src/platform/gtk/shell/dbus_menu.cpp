#include "platform/gtk/shell/dbus_menu.h"

#include <libdbusmenu-glib/client.h>

#include <algorithm>

namespace vantarel::gtkshell {

ExportedMenu::ExportedMenu(const char* objectPath, Source source)
    : source_(std::move(source)),
      server_(dbusmenu_server_new(objectPath)),
      root_(dbusmenu_menuitem_new()) {
    g_signal_connect(root_.get(), DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW,
                     G_CALLBACK(&ExportedMenu::onAboutToShow), this);
    dbusmenu_server_set_root(server_.get(), root_.get());
    refresh();
}

ExportedMenu::~ExportedMenu() {
    g_signal_handlers_disconnect_by_data(root_.get(), this);
    clear();
}

void ExportedMenu::show(std::vector<platform::MenuItem> menu) {
    const bool reuse = sameShape(menu);
    items_ = std::move(menu);
    if (!reuse) {
        rebuild();
        return;
    }
    // Same entries in the same places: change properties only, so item ids
    // stay valid for a host that holds the layout it fetched.
    for (std::size_t i = 0; i < items_.size(); ++i) applyProperties(children_[i], items_[i]);
}

bool ExportedMenu::sameShape(const std::vector<platform::MenuItem>& menu) const {
    if (menu.size() != children_.size() || menu.size() != items_.size()) return false;
    for (std::size_t i = 0; i < menu.size(); ++i)
        if (menu[i].separator != items_[i].separator) return false;
    return true;
}

void ExportedMenu::rebuild() {
    clear();
    for (const auto& entry : items_) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        applyProperties(item, entry);
        if (!entry.separator)
            g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(&ExportedMenu::onActivated), this);
        dbusmenu_menuitem_child_append(root_.get(), item);
        g_object_unref(item);  // the root holds it now
        children_.push_back(item);
    }
}

void ExportedMenu::clear() {
    for (DbusmenuMenuitem* item : children_) {
        g_signal_handlers_disconnect_by_data(item, this);
        dbusmenu_menuitem_child_delete(root_.get(), item);
    }
    children_.clear();
}

void ExportedMenu::applyProperties(DbusmenuMenuitem* item, const platform::MenuItem& entry) {
    if (entry.separator) {
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE,
                                       DBUSMENU_CLIENT_TYPES_SEPARATOR);
        return;
    }
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.title.c_str());
    // The menu model has no "checkable" flag: an item shows a check mark
    // while it is on and is a plain item otherwise, like the menu it mirrors.
    if (entry.checked) {
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                       DBUSMENU_MENUITEM_TOGGLE_CHECK);
        dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED);
    } else {
        dbusmenu_menuitem_property_remove(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE);
        dbusmenu_menuitem_property_remove(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE);
    }
}

gboolean ExportedMenu::onAboutToShow(DbusmenuMenuitem*, gpointer self) {
    static_cast<ExportedMenu*>(self)->refresh();
    return FALSE;
}

void ExportedMenu::onActivated(DbusmenuMenuitem* item, guint, gpointer data) {
    auto* self = static_cast<ExportedMenu*>(data);
    auto found = std::find(self->children_.begin(), self->children_.end(), item);
    if (found == self->children_.end()) return;
    // Copied: the action may change the menu (and so items_) while it runs.
    auto action = self->items_[found - self->children_.begin()].action;
    // Hosts that keep the menu between openings see the new state (a check
    // mark flipped by the action) without asking again.
    self->refreshLater_.reset(g_idle_add(
        [](gpointer menu) -> gboolean {
            auto* exported = static_cast<ExportedMenu*>(menu);
            exported->refreshLater_.forget();
            exported->refresh();
            return G_SOURCE_REMOVE;
        },
        self));
    if (action) action();
}

}  // namespace vantarel::gtkshell
