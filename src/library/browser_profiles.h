#pragma once
#include <string>
#include <vector>

namespace vantarel {

// One profile of an installed browser, and the file its bookmarks are in.
struct BrowserProfile {
    std::string name;           // as the user knows it: its folder, or the name it was given
    std::string folder;         // the profile's folder name ("Default", "abcd.default-release")
    std::string bookmarksPath;  // "Bookmarks" (Chromium family) or "places.sqlite" (Firefox)
    bool isDefault = false;
};

struct Browser {
    std::string id;     // as `vantarel import --browser` takes it: "firefox", "google-chrome"
    std::string label;  // "Firefox", "Google Chrome"
    std::vector<BrowserProfile> profiles;  // the default one first
};

// Where to look: the user's home folder and configuration folder
// ($XDG_CONFIG_HOME; empty: ~/.config).
struct BrowserHome {
    std::string home;
    std::string config;
};

// The browsers with at least one profile that has bookmarks, in a fixed
// order; each browser's own install, its Flatpak's and its Snap's together.
std::vector<Browser> findBrowsers(const BrowserHome& where);

// Every id `findBrowsers` can give, for the command's usage text.
std::vector<std::string> knownBrowserIds();

// The profile `wanted` names (its folder or its name, letter case aside),
// or with `wanted` empty the browser's default; null when none.
const BrowserProfile* chooseProfile(const Browser& browser, const std::string& wanted);

}  // namespace vantarel
