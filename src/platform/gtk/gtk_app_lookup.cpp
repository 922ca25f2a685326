/*
 * Turns a launch step into the installed application or executable that would run it, and an
 * argument into the URI handed over. applicationFor picks a lookup by the step's kind: entry id,
 * typed name, content type, or the target's own type or scheme. Process steps go through
 * executableFor instead, and stepInstalled joins both routes into one yes or no. No state is kept
 * between calls, so each answer reflects what is installed at that moment.
 */
#include "platform/gtk/gtk_app_lookup.h"

#include <gio/gdesktopappinfo.h>

namespace vantarel::gtk {
namespace {

using Kind = platform::LaunchStep::Kind;

GObjectPtr<GAppInfo> entryById(const std::string& id) {
    if (id.empty()) return {};
    // Both forms of an id work: "org.example.App" and "org.example.App.desktop" load the same
    // entry.
    const std::string file = id.ends_with(".desktop") ? id : id + ".desktop";
    return GObjectPtr<GAppInfo>(G_APP_INFO(g_desktop_app_info_new(file.c_str())));
}

// Case-insensitive and independent of how the text was composed.
std::string folded(const char* text) {
    if (!text) return {};
    GCharPtr casefolded(g_utf8_casefold(text, -1));
    return takeString(g_utf8_normalize(casefolded.get(), -1, G_NORMALIZE_ALL));
}

std::string executableBaseName(GAppInfo* app) {
    const char* executable = g_app_info_get_executable(app);
    return executable && *executable ? takeString(g_path_get_basename(executable)) : std::string();
}

// What a user types for an application: its entry id, else the name shown in
// the desktop's menus, else the name of the program it runs.
GObjectPtr<GAppInfo> applicationByName(const std::string& name) {
    // An exact id wins before any scan, and also reaches entries that the loop below skips because
    // menus don't show them.
    if (auto entry = entryById(name)) return entry;
    // Without this, an empty name would equal the empty base name of an entry that has no
    // executable.
    if (name.empty()) return {};
    const std::string wanted = folded(name.c_str());
    GList* all = g_app_info_get_all();
    // The scan goes through the whole list because a name match beats an executable match found
    // earlier. Within each kind the first hit stays. Names compare folded, executables exactly:
    // "FILES" matches a display name "Files" but not a program "files".
    GAppInfo* byName = nullptr;
    GAppInfo* byExecutable = nullptr;
    for (GList* item = all; item; item = item->next) {
        auto* app = G_APP_INFO(item->data);
        if (!g_app_info_should_show(app)) continue;
        if (!byName && (folded(g_app_info_get_display_name(app)) == wanted ||
                        folded(g_app_info_get_name(app)) == wanted)) {
            byName = app;
        }
        if (!byExecutable && executableBaseName(app) == name) byExecutable = app;
    }
    GAppInfo* found = byName ? byName : byExecutable;
    // The list holds its own references and drops them next, so the result needs one first.
    if (found) g_object_ref(found);
    g_list_free_full(all, g_object_unref);
    return GObjectPtr<GAppInfo>(found);
}

// A local path for a target that names one: a path, or a file: address.
std::string localPath(const std::string& target) {
    const char* scheme = g_uri_peek_scheme(target.c_str());
    if (!scheme) return target;
    if (g_strcmp0(scheme, "file") == 0) return takeString(g_filename_from_uri(target.c_str(), nullptr, nullptr));
    return {};
}

GObjectPtr<GAppInfo> defaultApplicationFor(const std::string& target) {
    const std::string path = localPath(target);
    if (path.empty()) {
        const char* scheme = g_uri_peek_scheme(target.c_str());
        return GObjectPtr<GAppInfo>(scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr);
    }
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    // The query fails for a file that doesn't exist, which leaves the type null and so yields no
    // application.
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    return GObjectPtr<GAppInfo>(type ? g_app_info_get_default_for_type(type, FALSE) : nullptr);
}

}  // namespace

GObjectPtr<GAppInfo> applicationFor(const platform::LaunchStep& step) {
    switch (step.kind) {
    case Kind::DesktopEntry:
        return entryById(step.target);
    case Kind::AppByName:
        return applicationByName(step.target);
    case Kind::DefaultHandler:
        // Here the target is a content type such as "text/plain", not a file.
        return GObjectPtr<GAppInfo>(
            step.target.empty() ? nullptr : g_app_info_get_default_for_type(step.target.c_str(), FALSE));
    case Kind::OpenWithDefault:
        return step.target.empty() ? GObjectPtr<GAppInfo>() : defaultApplicationFor(step.target);
    case Kind::Process:
        break;
    }
    return {};
}

std::string executableFor(const std::string& name) {
    if (name.empty()) return {};
    // Takes a name holding a "/" as a path and checks that it is an
    // executable file; looks anything else up on PATH.
    return takeString(g_find_program_in_path(name.c_str()));
}

bool stepInstalled(const platform::LaunchStep& step) {
    // Process has to be split off first, since applicationFor gives null for it even when the
    // program exists.
    if (step.kind == Kind::Process) return !executableFor(step.target).empty();
    return static_cast<bool>(applicationFor(step));
}

std::string uriFor(const std::string& argument, const std::string& base) {
    if (!argument.starts_with('/') && g_uri_peek_scheme(argument.c_str())) return argument;
    GObjectPtr<GFile> file(g_path_is_absolute(argument.c_str())
                               ? g_file_new_for_path(argument.c_str())
                               : g_file_new_build_filename(base.c_str(), argument.c_str(), nullptr));
    return takeString(g_file_get_uri(file.get()));
}

}  // namespace vantarel::gtk
