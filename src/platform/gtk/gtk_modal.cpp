#include "platform/gtk/gtk_modal.h"

#include <gtk/gtk.h>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_app_chooser.h"
#include "platform/gtk/gtk_windows.h"

namespace vantarel::gtk {
namespace {

void addFilter(GtkFileChooser* chooser, platform::ContentType type) {
    GtkFileFilter* filter = gtk_file_filter_new();
    switch (type) {
        case platform::ContentType::Json:
            gtk_file_filter_set_name(filter, "JSON");
            gtk_file_filter_add_pattern(filter, "*.json");
            gtk_file_filter_add_mime_type(filter, "application/json");
            break;
        case platform::ContentType::Importable:
            gtk_file_filter_set_name(filter, "Backups and bookmarks");
            // Chromium's file has no extension; Firefox's is places.sqlite.
            for (const char* pattern : {"*.json", "*.JSON", "*.html", "*.htm", "*.HTML", "*.HTM",
                                        "Bookmarks", "*.sqlite"})
                gtk_file_filter_add_pattern(filter, pattern);
            for (const char* type : {"application/json", "text/html", "application/vnd.sqlite3",
                                     "application/x-sqlite3"})
                gtk_file_filter_add_mime_type(filter, type);
            break;
        case platform::ContentType::Application:
            gtk_file_filter_set_name(filter, "Applications");
            gtk_file_filter_add_pattern(filter, "*.desktop");
            gtk_file_filter_add_mime_type(filter, "application/x-desktop");
            break;
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
}

// The folder a chooser starts in: `wanted` when it is a folder, else its
// nearest existing parent; the home folder when there is none.
std::string startFolder(const std::optional<std::string>& wanted) {
    const std::string home = g_get_home_dir();
    if (!wanted || wanted->empty()) return home;
    // A relative path counts from home, not from wherever the program was
    // started; addresses (https://...) have no local folder and end up at home.
    GObjectPtr<GFile> file(g_file_new_for_commandline_arg_and_cwd(wanted->c_str(), home.c_str()));
    while (file && g_file_is_native(file.get())) {
        if (g_file_query_file_type(file.get(), G_FILE_QUERY_INFO_NONE, nullptr) ==
            G_FILE_TYPE_DIRECTORY) {
            if (char* local = g_file_get_path(file.get())) return takeString(local);
        }
        file.reset(g_file_get_parent(file.get()));
    }
    return home;
}

// Runs the chooser and gives the chosen path.
std::optional<std::string> runChooser(GtkWidget* dialog) {
    std::optional<std::string> path;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            path = takeString(chosen);
        }
    }
    gtk_widget_destroy(dialog);
    return path;
}

// Once the question is gone, the keys go back to the page of the window it
// was over: GTK gives that window its focus widget back only when it had one.
class FocusBack {
public:
    explicit FocusBack(GtkWindowSystem& windows)
        : windows_(windows), parent_(windows.modalParent()) {}
    ~FocusBack() { windows_.focusContentOf(parent_); }
    FocusBack(const FocusBack&) = delete;
    FocusBack& operator=(const FocusBack&) = delete;

private:
    GtkWindowSystem& windows_;
    GtkWindow* parent_;
};

}  // namespace

int GtkModal::runAlert(const platform::AlertOptions& options) {
    const FocusBack back(windows_);
    GtkWidget* dialog =
        gtk_message_dialog_new(windows_.modalParent(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                               GTK_BUTTONS_NONE, "%s", options.messageText.c_str());
    if (!options.informativeText.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 options.informativeText.c_str());
    }
    // Response ids are the button indexes, so the answer maps back directly.
    for (std::size_t i = 0; i < options.buttons.size(); ++i) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), options.buttons[i].c_str(), static_cast<int>(i));
    }
    if (options.buttons.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", 0);
    const int count = options.buttons.empty() ? 1 : static_cast<int>(options.buttons.size());
    // The dialog moves the focus to its default button when it is shown.
    const bool known = options.defaultButton >= 0 && options.defaultButton < count;
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), known ? options.defaultButton : 0);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response >= 0 && response < count ? response : -1;
}

std::optional<std::string> GtkModal::runOpenPanel(const platform::OpenPanelOptions& options) {
    const FocusBack back(windows_);
    const bool folders = options.canChooseDirectories && !options.canChooseFiles;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        folders ? "Choose Folder" : "Open", windows_.modalParent(),
        folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, options.allowsMultipleSelection);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (auto type : options.allowedContentTypes) addFilter(chooser, type);
    // Without a current folder GTK shows its recent files, where a folder
    // chooser cannot open anything; with one, Open and no folder selected
    // answers the folder shown.
    const std::string start = startFolder(options.directory);
    if (!gtk_file_chooser_set_current_folder(chooser, start.c_str()))
        gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    return runChooser(dialog);
}

std::optional<std::string> GtkModal::runSavePanel(const platform::SavePanelOptions& options) {
    const FocusBack back(windows_);
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        "Save", windows_.modalParent(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (auto type : options.allowedContentTypes) addFilter(chooser, type);
    if (!options.nameFieldStringValue.empty()) {
        gtk_file_chooser_set_current_name(chooser, options.nameFieldStringValue.c_str());
    }
    return runChooser(dialog);
}

std::optional<platform::AppChoice> GtkModal::runAppChooser() {
    const FocusBack back(windows_);
    return gtk::runAppChooser(windows_.modalParent());
}

}  // namespace vantarel::gtk
