#include "dialogs/pickers.h"

#include "app/app_delegate.h"
#include "launch/launch_plan.h"

namespace vantarel {
namespace {

constexpr const char* kBrowseKeyPrefix = "lastBrowsePath_";

std::string scriptString(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\'') out += "\\'";
        // A raw line break would end the literal; these keep the same text.
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "'";
}

}  // namespace

std::string scriptCall(const std::string& function, const std::vector<std::string>& arguments) {
    std::string out = function + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) out += ", ";
        out += scriptString(arguments[i]);
    }
    return out + ")";
}

void AppDelegate::browseFolder(const std::string& actionType, const std::string& typedPath) {
    platform::OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    const std::string key = kBrowseKeyPrefix + actionType;
    // What the user typed wins over what was chosen last; the panel walks up
    // to a folder that exists, and starts at home with nothing to go on.
    if (!typedPath.empty() && !isAddress(typedPath))
        options.directory = absolutePath(typedPath, platform_.host.homeDirectory);
    else
        options.directory = platform_.preferences.stringForKey(key);
    auto chosen = runOpenPanel(options);
    if (!chosen) return;
    std::string path = *chosen;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    platform_.preferences.setString(key, path);
    if (dialogWebView) dialogWebView->evaluateJavaScript(scriptCall("setPath", path));
}

void AppDelegate::browseApp() {
    // Applications are chosen by name from what is installed: there is no
    // folder to remember.
    auto chosen = runAppChooser();
    if (!chosen) return;
    if (dialogWebView)
        dialogWebView->evaluateJavaScript(scriptCall("setAppName", {chosen->id, chosen->name}));
}

}  // namespace vantarel
