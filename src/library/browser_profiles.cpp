/*
 * Looks in a fixed set of places for browsers' bookmark files and lists them as profiles.
 * `findBrowsers` walks `kKnown`, works out the base folders each browser may use, and hands each
 * one to the reader for its family. Both readers report only profiles whose bookmark file exists,
 * so a browser that is not installed gives an empty list and drops out. Each reader puts its
 * default first, and `chooseProfile` relies on that order. The bookmark files themselves are only
 * located here; what gets read is "Local State" and profiles.ini.
 */
#include "library/browser_profiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "library/bookmarks_text.h"

namespace vantarel {
namespace {

namespace fs = std::filesystem;

enum class Family { Chromium, Firefox };

// Where each browser keeps its profiles: under the configuration folder
// (Chromium family) or the home folder (Firefox), and inside its Flatpak's
// and Snap's own folders.
struct Known {
    // The first three members are needed for every entry; a null `flatpak` or `snap` makes
    // `findBrowsers` skip that place.
    const char* id;
    const char* label;
    Family family;
    const char* folder;   // under ~/.config (Chromium) or ~ (Firefox)
    const char* flatpak;  // the Flatpak's application id, or null
    const char* snap;     // the profiles' folder under ~/snap, or null
};

// The order here is the order of the results and of the ids. A Firefox family `folder` must start
// with a dot, because `findBrowsers` cuts its first character to get the name under the
// configuration folder.
constexpr Known kKnown[] = {
    {"firefox", "Firefox", Family::Firefox, ".mozilla/firefox", "org.mozilla.firefox",
     "firefox/common/.mozilla/firefox"},
    {"librewolf", "LibreWolf", Family::Firefox, ".librewolf", "io.gitlab.librewolf-community", nullptr},
    {"chromium", "Chromium", Family::Chromium, "chromium", "org.chromium.Chromium", "chromium/common/chromium"},
    {"google-chrome", "Google Chrome", Family::Chromium, "google-chrome", "com.google.Chrome", nullptr},
    {"google-chrome-beta", "Google Chrome Beta", Family::Chromium, "google-chrome-beta", nullptr, nullptr},
    {"brave", "Brave", Family::Chromium, "BraveSoftware/Brave-Browser", "com.brave.Browser",
     "brave/current/.config/BraveSoftware/Brave-Browser"},
    {"vivaldi", "Vivaldi", Family::Chromium, "vivaldi", "com.vivaldi.Vivaldi", nullptr},
    {"microsoft-edge", "Microsoft Edge", Family::Chromium, "microsoft-edge", "com.microsoft.Edge", nullptr},
    {"opera", "Opera", Family::Chromium, "opera", "com.opera.Opera", nullptr},
};

// The error code form does not throw: a missing or unreachable path simply counts as no file.
bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Gives at most the first 4 MiB. A file that cannot be opened gives an empty string, which both
// readers treat as having no settings.
std::string readSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().substr(0, 4 * 1024 * 1024);
}

// Chromium: each profile is a folder with a "Bookmarks" file; "Local State"
// names them and tells the one last used.
std::vector<BrowserProfile> chromiumProfiles(const fs::path& base) {
    std::vector<BrowserProfile> found;
    // Some browsers keep "Bookmarks" right in the base folder. That profile has an empty `folder`,
    // so the search for a folder called "Default" below does not match it, though its name is
    // "Default".
    if (isFile(base / "Bookmarks")) found.push_back({"Default", "", (base / "Bookmarks").string(), false});
    std::error_code error;
    // A missing base sets `error` at once and the loop never runs; a failure halfway ends it with
    // the profiles found so far.
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const fs::path file = it->path() / "Bookmarks";
        if (isFile(file)) {
            const std::string folder = it->path().filename().string();
            found.push_back({folder, folder, file.string(), false});
        }
    }
    if (found.empty()) return found;
    // Directory order is unspecified, so sorting keeps the result steady. It compares characters,
    // so "Profile 10" comes before "Profile 2".
    std::sort(found.begin(), found.end(),
              [](const BrowserProfile& a, const BrowserProfile& b) { return a.folder < b.folder; });
    std::string lastUsed;
    // With exceptions off, broken or empty JSON gives a discarded value that is no object, and the
    // profiles keep their folder names.
    const auto state = nlohmann::json::parse(readSmallFile(base / "Local State"), nullptr, false);
    if (state.is_object() && state.contains("profile") && state["profile"].is_object()) {
        const auto& profile = state["profile"];
        if (profile.contains("last_used") && profile["last_used"].is_string())
            lastUsed = profile["last_used"].get<std::string>();
        if (profile.contains("info_cache") && profile["info_cache"].is_object()) {
            for (auto& each : found) {
                const auto info = profile["info_cache"].find(each.folder);
                if (info != profile["info_cache"].end() && info->is_object() && info->contains("name") &&
                    (*info)["name"].is_string() && !(*info)["name"].get<std::string>().empty())
                    each.name = (*info)["name"].get<std::string>();
            }
        }
    }
    // "Default" wins if it exists; the last used profile counts only without it, and the first in
    // sorted order is the last resort.
    auto chosen = std::find_if(found.begin(), found.end(), [](auto& p) { return p.folder == "Default"; });
    if (chosen == found.end())
        chosen = std::find_if(found.begin(), found.end(), [&](auto& p) { return p.folder == lastUsed; });
    if (chosen == found.end()) chosen = found.begin();
    chosen->isDefault = true;
    // Moves the chosen profile to the front and keeps the others in order: A, B, C with C chosen
    // becomes C, A, B.
    std::rotate(found.begin(), chosen, chosen + 1);
    return found;
}

// Firefox: profiles.ini lists the profiles; the install's own section names
// the default one, else the profile marked Default=1.
std::vector<BrowserProfile> firefoxProfiles(const fs::path& base) {
    std::vector<BrowserProfile> found;
    std::map<std::string, std::map<std::string, std::string>> sections;
    // The map sorts its sections by name, so the file's own order is kept apart; the loop below
    // lets the first match win and needs it.
    std::vector<std::string> order;
    std::istringstream ini(readSmallFile(base / "profiles.ini"));
    std::string line, section;
    while (std::getline(ini, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[") && line.ends_with("]")) {
            section = line.substr(1, line.size() - 2);
            if (!sections.count(section)) order.push_back(section);
            sections[section];
        } else if (const auto eq = line.find('='); eq != std::string::npos && !section.empty()) {
            // Only the first "=" splits the line, so a value may contain more of them. A repeated
            // key keeps its last value.
            sections[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    std::string installDefault, markedDefault;
    for (const auto& name : order) {
        auto& keys = sections[name];
        // "Default" has two meanings: in an Install section it is the path of a profile, in a
        // Profile section the flag "1".
        if (name.starts_with("Install") && installDefault.empty()) installDefault = keys["Default"];
        if (!name.starts_with("Profile") || keys["Path"].empty()) continue;
        // Anything but "0", a missing key included, means the path is relative to `base`.
        const fs::path folder = keys["IsRelative"] == "0" ? fs::path(keys["Path"]) : base / keys["Path"];
        if (!isFile(folder / "places.sqlite")) continue;
        const std::string title = keys["Name"].empty() ? keys["Path"] : keys["Name"];
        found.push_back({title, keys["Path"], (folder / "places.sqlite").string(), false});
        // Reached only by profiles with a places.sqlite, so a marked profile without one does not
        // take the place of a later one.
        if (keys["Default"] == "1" && markedDefault.empty()) markedDefault = keys["Path"];
    }
    if (found.empty()) return found;
    auto chosen = std::find_if(found.begin(), found.end(), [&](auto& p) { return p.folder == installDefault; });
    if (chosen == found.end())
        chosen = std::find_if(found.begin(), found.end(), [&](auto& p) { return p.folder == markedDefault; });
    if (chosen == found.end()) chosen = found.begin();
    chosen->isDefault = true;
    std::rotate(found.begin(), chosen, chosen + 1);
    return found;
}

}  // namespace

std::vector<Browser> findBrowsers(const BrowserHome& where) {
    const fs::path home = where.home;
    const fs::path config = where.config.empty() ? home / ".config" : fs::path(where.config);
    std::vector<Browser> browsers;
    for (const Known& known : kKnown) {
        Browser browser{known.id, known.label, {}};
        const bool firefox = known.family == Family::Firefox;
        // The order matters: the first base that yields a profile supplies the browser's default.
        std::vector<std::pair<fs::path, const char*>> bases;
        bases.emplace_back(firefox ? home / known.folder : config / known.folder, "");
        // Newer Firefox releases keep new profiles under the configuration folder.
        if (firefox) bases.emplace_back(config / std::string(known.folder).substr(1), "");
        if (known.flatpak) {
            const fs::path app = home / ".var/app" / known.flatpak;
            // For example ~/.var/app/org.mozilla.firefox/.mozilla/firefox, but
            // ~/.var/app/com.google.Chrome/config/google-chrome.
            bases.emplace_back(firefox ? app / known.folder : app / "config" / known.folder, " (Flatpak)");
        }
        if (known.snap) bases.emplace_back(home / "snap" / known.snap, " (Snap)");
        for (const auto& [base, suffix] : bases) {
            auto profiles = firefox ? firefoxProfiles(base) : chromiumProfiles(base);
            for (auto& profile : profiles) {
                // Only the name gets the suffix, so two installs may hold the same `folder`;
                // `chooseProfile` then gives the earlier one.
                profile.name += suffix;
                // The first install's default is the browser's default.
                if (!browser.profiles.empty()) profile.isDefault = false;
                browser.profiles.push_back(std::move(profile));
            }
        }
        if (!browser.profiles.empty()) browsers.push_back(std::move(browser));
    }
    return browsers;
}

std::vector<std::string> knownBrowserIds() {
    std::vector<std::string> ids;
    for (const Known& known : kKnown) ids.push_back(known.id);
    return ids;
}

// The pointer leads into `browser.profiles` and is good only while that vector lives unchanged.
const BrowserProfile* chooseProfile(const Browser& browser, const std::string& wanted) {
    if (browser.profiles.empty()) return nullptr;
    if (wanted.empty()) return &browser.profiles.front();
    const std::string folded = bookmarks::lowerAscii(wanted);
    for (const auto& profile : browser.profiles)
        if (bookmarks::lowerAscii(profile.name) == folded || bookmarks::lowerAscii(profile.folder) == folded)
            return &profile;
    return nullptr;
}

}  // namespace vantarel
