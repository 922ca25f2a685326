#include "dialogs/pickers.h"

#include <filesystem>

#include "app/app_delegate.h"

namespace vantarel {
namespace {

constexpr const char* kBrowseKeyPrefix = "lastBrowsePath_";
// Where desktop entries (the applications of this host) live.
constexpr const char* kApplicationsFolder = "/usr/share/applications";

}  // namespace

std::string scriptCall(const std::string& function, const std::string& argument) {
    std::string out = function + "('";
    for (char c : argument) {
        if (c == '\\') out += "\\\\";
        else if (c == '\'') out += "\\'";
        // A raw line break would end the literal; these keep the same text.
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    out += "')";
    return out;
}

std::string parentFolder(const std::string& path) {
    std::filesystem::path p(path);
    while (p.has_filename() == false && p.has_parent_path() && p != p.root_path())
        p = p.parent_path();  // tolerate a trailing slash
    return p.parent_path().string();
}

std::string nameWithoutExtension(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.has_filename()) p = p.parent_path();
    return p.stem().string();
}

void AppDelegate::browseFolder(const std::string& actionType) {
    platform::OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    const std::string key = kBrowseKeyPrefix + actionType;
    options.directory = platform_.preferences.stringForKey(key);
    auto chosen = platform_.modal.runOpenPanel(options);
    if (!chosen) return;
    std::string path = *chosen;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    platform_.preferences.setString(key, path);
    if (dialogWebView) dialogWebView->evaluateJavaScript(scriptCall("setPath", path));
}

void AppDelegate::browseApp() {
    platform::OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    options.allowedContentTypes = {platform::ContentType::Application};
    const std::string key = std::string(kBrowseKeyPrefix) + "App";
    options.directory =
        platform_.preferences.stringForKey(key).value_or(kApplicationsFolder);
    auto chosen = platform_.modal.runOpenPanel(options);
    if (!chosen) return;
    platform_.preferences.setString(key, parentFolder(*chosen));
    const std::string name = nameWithoutExtension(*chosen);
    if (dialogWebView) dialogWebView->evaluateJavaScript(scriptCall("setAppName", name));
}

}  // namespace vantarel
