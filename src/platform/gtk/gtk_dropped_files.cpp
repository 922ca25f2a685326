/*
 * Describes dropped URIs without holding up the main loop. describe packs the URIs and the
 * callback into a Job, a GTask worker adds one answer per URI through describeUri, and onDone
 * hands the answers back in the order asked. describeUri chooses by scheme: file URIs are looked
 * up on disk, application URIs among the installed entries, and others come back with only the URI
 * filled in. Fields are set as far as each lookup gets, so an early return leaves the rest at
 * their defaults.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_drop.h"

namespace vantarel::gtk {
namespace {

constexpr std::string_view kEntrySuffix = ".desktop";

// "mail.desktop" gives "mail"; an id without the suffix comes back unchanged.
std::string stem(std::string id) {
    if (id.ends_with(kEntrySuffix)) id.resize(id.size() - kEntrySuffix.size());
    return id;
}

// An installed entry by its id ("name.desktop"); only read, never started.
GObjectPtr<GDesktopAppInfo> installedEntry(const std::string& id) {
    // A bare ".desktop" has no name before the suffix and counts as no entry.
    if (!id.ends_with(kEntrySuffix) || id.size() == kEntrySuffix.size()) return {};
    return GObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new(id.c_str()));
}

std::string nameOf(GDesktopAppInfo* entry) {
    const char* name = entry ? g_app_info_get_name(G_APP_INFO(entry)) : nullptr;
    return name ? name : "";
}

// A .desktop file: its application's name, and its id where an entry of the
// same id is installed (which is what a link then starts).
void describeEntryFile(platform::DroppedFile& file) {
    file.isDesktopEntry = true;
    GObjectPtr<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(file.path.c_str()));
    file.appName = nameOf(entry.get());
    // An entry that cannot be loaded has no name either: isDesktopEntry then stays true while
    // appName and appId are empty.
    if (file.appName.empty()) return;
    const std::string id = takeString(g_path_get_basename(file.path.c_str()));
    if (installedEntry(id)) file.appId = stem(id);
}

void describeFile(platform::DroppedFile& file) {
    char* host = nullptr;
    GCharPtr path(g_filename_from_uri(file.uri.c_str(), &host, nullptr));
    GCharPtr hostName(host);
    // A file on another machine is not this machine's path; a name the
    // library could not hold as text is not taken.
    if (hostName && g_ascii_strcasecmp(hostName.get(), "localhost") != 0 &&
        g_strcmp0(hostName.get(), g_get_host_name()) != 0)
        return;
    if (!path || !g_utf8_validate(path.get(), -1, nullptr)) return;
    file.path = path.get();
    GObjectPtr<GFile> handle(g_file_new_for_path(file.path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(
        handle.get(),
        G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME
                                       "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // With nothing at the path, file.path stays set while exists stays false.
    if (!info) return;
    file.exists = true;
    file.isFolder = g_file_info_get_file_type(info.get()) == G_FILE_TYPE_DIRECTORY;
    if (const char* name = g_file_info_get_display_name(info.get())) file.displayName = name;
    const char* type = g_file_info_get_content_type(info.get());
    // Either sign is enough: the suffix, or the content type for an entry named otherwise. A
    // folder called "x.desktop" is left a folder.
    if (!file.isFolder && (file.path.ends_with(kEntrySuffix) ||
                           (type && g_content_type_equals(type, "application/x-desktop"))))
        describeEntryFile(file);
}

// application://name.desktop, or applications:name.desktop as some desktops write it.
void describeApplication(platform::DroppedFile& file, const char* scheme) {
    std::string rest = file.uri.substr(std::string(scheme).size() + 1);
    if (rest.starts_with("//")) rest.erase(0, 2);
    GCharPtr id(g_uri_unescape_string(rest.c_str(), nullptr));
    file.isDesktopEntry = true;
    // Null when the escapes are malformed, as in "%zz"; the URI still counts as a desktop entry,
    // but without a name.
    if (!id) return;
    GObjectPtr<GDesktopAppInfo> entry = installedEntry(id.get());
    file.appName = nameOf(entry.get());
    if (file.appName.empty()) return;
    // Here exists means that the entry is installed; path stays empty, unlike for a file URI.
    file.exists = true;
    file.appId = stem(id.get());
}

platform::DroppedFile describeUri(const std::string& uri) {
    platform::DroppedFile file{uri};
    GCharPtr scheme(g_uri_parse_scheme(uri.c_str()));
    if (!scheme) return file;
    if (g_ascii_strcasecmp(scheme.get(), "file") == 0) describeFile(file);
    else if (g_ascii_strcasecmp(scheme.get(), "application") == 0 ||
             g_ascii_strcasecmp(scheme.get(), "applications") == 0)
        describeApplication(file, scheme.get());
    return file;
}

// One describe call's data. The worker fills answers before it returns the task, and onDone reads
// them only after that, so the two threads need no lock.
struct Job {
    std::vector<std::string> uris;
    std::vector<platform::DroppedFile> answers;
    std::function<void(std::vector<platform::DroppedFile>)> done;
};

class GtkDroppedFiles : public platform::DroppedFiles {
public:
    void describe(std::vector<std::string> uris,
                  std::function<void(std::vector<platform::DroppedFile>)> done) override {
        auto* job = new Job{std::move(uris), {}, std::move(done)};
        GTask* task = g_task_new(nullptr, nullptr, onDone, nullptr);
        // The task frees the job along with itself, after onDone has used it, so neither callback
        // may delete it.
        g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<Job*>(p); });
        g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
            auto* job = static_cast<Job*>(data);
            for (const auto& uri : job->uris) job->answers.push_back(describeUri(uri));
            g_task_return_boolean(task, TRUE);
        });
        // Gives up only our own reference; the task keeps itself alive until onDone has been
        // called.
        g_object_unref(task);
    }

private:
    // Back on the main thread, where the task was made.
    static void onDone(GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        job->done(std::move(job->answers));
    }
};

}  // namespace

platform::DroppedFiles& droppedFiles() {
    static GtkDroppedFiles files;
    return files;
}

}  // namespace vantarel::gtk
