/*
 * Shows a modal dialog listing the installed applications, filtered as the user types, and returns
 * the one picked. runAppChooser keeps a Chooser on its stack; the signal handlers, the list's
 * filter function and the dialog's object data all point at it, so the dialog must be destroyed
 * before that function returns. Rows are added in the order of Chooser::apps and filtering only
 * hides them, so a row's index is also its App's index. appChooserState reaches the same Chooser
 * through the dialog while it is open.
 */
#include "platform/gtk/gtk_app_chooser.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

// Object data under this key is also what tells an application chooser from other windows.
constexpr const char* kChooserKey = "vantarel-app-chooser";
constexpr const char* kGenericIcon = "application-x-executable";
constexpr int kIconPixels = 32;
// Listed rows that Page Up and Page Down move by, whatever the height of the window.
constexpr int kPageRows = 8;

struct App {
    std::string id;  // without ".desktop"
    std::string name;
    // Collation key of the casefolded name: plain byte comparison of two keys gives the order of
    // the user's locale.
    std::string sortKey;
    std::vector<std::string> keys;  // casefolded name, id and executable, matched by the filter
    // Empty when the entry names no icon; iconImage then falls back to the generic one.
    GObjectPtr<GIcon> icon;
};

struct Chooser {
    std::vector<App> apps;  // in the order of the list's rows
    GtkDialog* dialog = nullptr;
    GtkEntry* search = nullptr;
    GtkListBox* list = nullptr;
    GtkScrolledWindow* scroller = nullptr;
    std::string needle;  // the casefolded filter
};

// Prepares text for comparing, not for display. Null gives an empty string, which no filter text
// can match.
std::string casefold(const char* text) {
    return text ? takeString(g_utf8_casefold(text, -1)) : std::string();
}

// What the desktop's own menus list: hidden and NoDisplay entries and those
// for other desktops left out.
std::vector<App> installedApps() {
    std::vector<App> apps;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = G_APP_INFO(item->data);
        const char* id = g_app_info_get_id(info);
        const char* name = g_app_info_get_display_name(info);
        if (!id || !name || !g_app_info_should_show(info)) continue;
        App app;
        app.id = id;
        constexpr std::string_view suffix = ".desktop";
        // Cuts the last 8 characters: "foo.desktop" has 11 and becomes "foo".
        if (app.id.ends_with(suffix)) app.id.resize(app.id.size() - suffix.size());
        app.name = name;
        // The name must stay first: the sort key below is made from keys[0].
        app.keys = {casefold(name), casefold(app.id.c_str()),
                    casefold(g_app_info_get_executable(info))};
        app.sortKey = takeString(g_utf8_collate_key(app.keys[0].c_str(), -1));
        // The icon belongs to the app info, which is released after the loop, so the App needs a
        // reference of its own.
        if (GIcon* icon = g_app_info_get_icon(info)) app.icon = GObjectPtr<GIcon>::ref(icon);
        apps.push_back(std::move(app));
    }
    g_list_free_full(all, g_object_unref);
    // The id settles equal names, so entries that look alike still come in a fixed order.
    std::sort(apps.begin(), apps.end(), [](const App& a, const App& b) {
        return std::tie(a.sortKey, a.id) < std::tie(b.sortKey, b.id);
    });
    return apps;
}

// An icon the theme cannot find would show as a broken image.
GtkWidget* iconImage(GIcon* icon) {
    GtkWidget* image = nullptr;
    if (icon) {
        // Only whether the lookup succeeds matters; the result is dropped and the image is made
        // from the icon itself.
        if (GtkIconInfo* found = gtk_icon_theme_lookup_by_gicon(
                gtk_icon_theme_get_default(), icon, kIconPixels, GTK_ICON_LOOKUP_FORCE_SIZE)) {
            g_object_unref(found);
            image = gtk_image_new_from_gicon(icon, GTK_ICON_SIZE_DND);
        }
    }
    if (!image) image = gtk_image_new_from_icon_name(kGenericIcon, GTK_ICON_SIZE_DND);
    gtk_image_set_pixel_size(GTK_IMAGE(image), kIconPixels);
    return image;
}

GtkWidget* appRow(const App& app) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    g_object_set(box, "margin", 6, nullptr);
    gtk_box_pack_start(GTK_BOX(box), iconImage(app.icon.get()), FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new(app.name.c_str());  // plain text, never markup
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    // The list never scrolls sideways, so without this a long name would force the dialog wider.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    GtkWidget* row = gtk_list_box_row_new();
    // Keyboard focus stays in the search field; the arrows move the selection.
    gtk_widget_set_can_focus(row, FALSE);
    gtk_container_add(GTK_CONTAINER(row), box);
    return row;
}

// GTK calls this for a row to decide whether it stays listed. The needle may occur anywhere in one
// key, so "edit" finds an application whose id is "text-editor" even when its name lacks the word.
gboolean matches(GtkListBoxRow* row, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    if (chooser->needle.empty()) return TRUE;
    const App& app = chooser->apps[gtk_list_box_row_get_index(row)];
    return std::any_of(app.keys.begin(), app.keys.end(), [&](const std::string& key) {
        return key.find(chooser->needle) != std::string::npos;
    });
}

// The list box hides filtered-out rows by making them child-invisible.
bool listed(GtkListBoxRow* row) {
    return gtk_widget_get_visible(GTK_WIDGET(row)) && gtk_widget_get_child_visible(GTK_WIDGET(row));
}

GtkListBoxRow* rowAt(const Chooser& chooser, std::size_t index) {
    return gtk_list_box_get_row_at_index(chooser.list, static_cast<int>(index));
}

// Changes the selection and the Choose button together; a null row clears the one and disables the
// other.
void select(Chooser* chooser, GtkListBoxRow* row) {
    gtk_list_box_select_row(chooser->list, row);  // none unselects
    gtk_dialog_set_response_sensitive(chooser->dialog, GTK_RESPONSE_ACCEPT, row != nullptr);
}

// When the filter leaves no row listed, this passes null on, so nothing is selected.
void selectFirst(Chooser* chooser) {
    GtkListBoxRow* first = nullptr;
    for (std::size_t i = 0; i < chooser->apps.size() && !first; ++i) {
        if (listed(rowAt(*chooser, i))) first = rowAt(*chooser, i);
    }
    select(chooser, first);
    // The list may still be scrolled down from before, which would leave the first row out of
    // sight.
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(chooser->scroller);
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_lower(scroll));
}

// Moves the selection `steps` listed rows down (up when negative), stopping
// at the ends.
void moveSelection(Chooser* chooser, int steps) {
    GtkListBoxRow* current = gtk_list_box_get_selected_row(chooser->list);
    // With nothing selected, either direction starts at the first listed row.
    if (!current) return selectFirst(chooser);
    const long count = static_cast<long>(chooser->apps.size());
    const int direction = steps > 0 ? 1 : -1;
    GtkListBoxRow* target = current;
    int left = std::abs(steps);
    // Hidden rows are passed over without using up a step. With rows 0 to 5, 1 and 3 hidden and 0
    // selected, two steps down skip 1, take 2, skip 3 and end on 4; eight steps end on 5, the last
    // listed. If no listed row lies that way, the target stays the current row.
    for (long i = gtk_list_box_row_get_index(current) + direction; i >= 0 && i < count && left > 0;
         i += direction) {
        GtkListBoxRow* row = rowAt(*chooser, static_cast<std::size_t>(i));
        if (listed(row)) {
            target = row;
            --left;
        }
    }
    select(chooser, target);
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(target), &area);
    // Scrolls only as far as needed to bring the whole row into view, and not at all if it already
    // is.
    gtk_adjustment_clamp_page(gtk_scrolled_window_get_vadjustment(chooser->scroller), area.y,
                              area.y + area.height);
}

void onFilterChanged(GtkEditable* entry, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    // The order matters: matches reads the needle while the filter is reapplied, and selectFirst
    // reads which rows that left listed.
    chooser->needle = casefold(gtk_entry_get_text(GTK_ENTRY(entry)));
    gtk_list_box_invalidate_filter(chooser->list);
    selectFirst(chooser);
}

// Runs before the entry's own key handling. Stopping the event keeps the arrows from moving the
// focus out of the field; other keys go on to the entry as typing.
gboolean onSearchKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    switch (event->keyval) {
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: moveSelection(chooser, 1); return GDK_EVENT_STOP;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: moveSelection(chooser, -1); return GDK_EVENT_STOP;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down: moveSelection(chooser, kPageRows); return GDK_EVENT_STOP;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up: moveSelection(chooser, -kPageRows); return GDK_EVENT_STOP;
        default: return GDK_EVENT_PROPAGATE;
    }
}

void onSearchActivate(GtkEntry*, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    // gtk_dialog_response works even while the Choose button is disabled, so Enter with no match
    // has to be ignored here.
    if (gtk_list_box_get_selected_row(chooser->list))
        gtk_dialog_response(chooser->dialog, GTK_RESPONSE_ACCEPT);
}

// The search field takes Escape for itself; here it still cancels.
void onStopSearch(GtkSearchEntry*, gpointer data) {
    gtk_dialog_response(static_cast<Chooser*>(data)->dialog, GTK_RESPONSE_CANCEL);
}

void onRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data) {
    auto* chooser = static_cast<Chooser*>(data);
    // runAppChooser reads the list's selection once the dialog ends, so the activated row must be
    // the selected one.
    select(chooser, row);
    gtk_dialog_response(chooser->dialog, GTK_RESPONSE_ACCEPT);
}

GtkWidget* buildList(Chooser& chooser) {
    GtkWidget* list = gtk_list_box_new();
    chooser.list = GTK_LIST_BOX(list);
    gtk_list_box_set_selection_mode(chooser.list, GTK_SELECTION_SINGLE);
    // A single click only selects; a double click activates the row and accepts.
    gtk_list_box_set_activate_on_single_click(chooser.list, FALSE);
    gtk_widget_set_can_focus(list, FALSE);
    GtkWidget* none = gtk_label_new("No matching applications");
    gtk_widget_set_sensitive(none, FALSE);
    // The placeholder is not among the children gtk_widget_show_all visits, so it is shown here.
    gtk_widget_show(none);
    gtk_list_box_set_placeholder(chooser.list, none);
    for (const App& app : chooser.apps) gtk_container_add(GTK_CONTAINER(list), appRow(app));
    gtk_list_box_set_filter_func(chooser.list, matches, &chooser, nullptr);
    g_signal_connect(list, "row-activated", G_CALLBACK(onRowActivated), &chooser);

    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    chooser.scroller = GTK_SCROLLED_WINDOW(scroller);
    gtk_scrolled_window_set_policy(chooser.scroller, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(chooser.scroller, GTK_SHADOW_IN);
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_container_add(GTK_CONTAINER(scroller), list);
    return scroller;
}

}  // namespace

std::optional<platform::AppChoice> runAppChooser(GtkWindow* parent) {
    Chooser chooser;
    chooser.apps = installedApps();
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "Choose Application", parent, GTK_DIALOG_MODAL, "_Cancel", GTK_RESPONSE_CANCEL,
        "C_hoose", GTK_RESPONSE_ACCEPT, nullptr);
    chooser.dialog = GTK_DIALOG(dialog);
    gtk_dialog_set_default_response(chooser.dialog, GTK_RESPONSE_ACCEPT);
    gtk_window_set_default_size(GTK_WINDOW(dialog), 420, 480);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);

    GtkWidget* search = gtk_search_entry_new();
    chooser.search = GTK_ENTRY(search);
    gtk_entry_set_placeholder_text(chooser.search, "Search applications");
    // Filtering is cheap: follow each keystroke rather than the search delay.
    g_signal_connect(search, "changed", G_CALLBACK(onFilterChanged), &chooser);
    g_signal_connect(search, "key-press-event", G_CALLBACK(onSearchKey), &chooser);
    g_signal_connect(search, "activate", G_CALLBACK(onSearchActivate), &chooser);
    g_signal_connect(search, "stop-search", G_CALLBACK(onStopSearch), &chooser);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    g_object_set(box, "margin", 8, nullptr);
    gtk_box_pack_start(GTK_BOX(box), search, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), buildList(chooser), TRUE, TRUE, 0);
    GtkWidget* content = gtk_dialog_get_content_area(chooser.dialog);
    gtk_box_pack_start(GTK_BOX(content), box, TRUE, TRUE, 0);
    // Must come before selectFirst, which counts only visible rows as listed. The dialog itself is
    // shown by gtk_dialog_run.
    gtk_widget_show_all(box);

    g_object_set_data(G_OBJECT(dialog), kChooserKey, &chooser);
    selectFirst(&chooser);
    gtk_widget_grab_focus(search);
    std::optional<platform::AppChoice> chosen;
    // Blocks in a nested main loop, where the handlers above run. Cancel, Escape and closing the
    // window give other responses and leave the result empty.
    if (gtk_dialog_run(chooser.dialog) == GTK_RESPONSE_ACCEPT) {
        if (GtkListBoxRow* row = gtk_list_box_get_selected_row(chooser.list)) {
            const App& app = chooser.apps[static_cast<std::size_t>(gtk_list_box_row_get_index(row))];
            chosen = platform::AppChoice{app.id, app.name};
        }
    }
    // Comes after the selected row is read, since the rows go with the dialog, and before the
    // Chooser they point to leaves scope.
    gtk_widget_destroy(dialog);
    return chosen;
}

std::optional<AppChooserState> appChooserState(GtkWindow* window) {
    auto* chooser = static_cast<Chooser*>(g_object_get_data(G_OBJECT(window), kChooserKey));
    if (!chooser) return std::nullopt;
    AppChooserState state;
    // The text as typed, not the casefolded needle.
    state.filter = gtk_entry_get_text(chooser->search);
    for (std::size_t i = 0; i < chooser->apps.size(); ++i) {
        if (listed(rowAt(*chooser, i))) state.shown.push_back(chooser->apps[i].name);
    }
    if (GtkListBoxRow* row = gtk_list_box_get_selected_row(chooser->list))
        state.selected = chooser->apps[static_cast<std::size_t>(gtk_list_box_row_get_index(row))].name;
    return state;
}

}  // namespace vantarel::gtk
