#pragma once
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/preferences.h"
#include "platform/windows.h"

namespace vantarel {

// The program's own settings (not the library), as strings in the
// preferences: text a person can also edit in the settings file.
class Settings {
public:
    explicit Settings(platform::Preferences& preferences) : preferences_(preferences) {}

    struct Shortcut {
        platform::Chord chord;
        // The stored text when it is no chord the program can use (the
        // default is used then); nothing when it was usable or absent.
        std::optional<std::string> unusable;
    };
    Shortcut shortcut() const;
    // False when it could not be stored.
    bool setShortcut(const platform::Chord& chord);

    // The window goes away once a link has started. Off unless set.
    bool hideAfterLaunch() const { return flag(kHideAfterLaunchKey); }
    bool setHideAfterLaunch(bool on) { return setFlag(kHideAfterLaunchKey, on); }
    // Started at login with no window. Off unless set.
    bool startHidden() const { return flag(kStartHiddenKey); }
    bool setStartHidden(bool on) { return setFlag(kStartHiddenKey, on); }
    // The main window's place when it was last moved, as "x,y,width,height";
    // nothing when never saved or not four whole numbers with a real size.
    std::optional<platform::Rect> windowGeometry() const;
    bool setWindowGeometry(const platform::Rect& frame);

private:
    static constexpr const char* kHideAfterLaunchKey = "hideAfterLaunch";
    static constexpr const char* kStartHiddenKey = "startHidden";
    static constexpr const char* kWindowGeometryKey = "windowGeometry";
    bool flag(const char* key) const;
    bool setFlag(const char* key, bool on);

    platform::Preferences& preferences_;
};

// Key names in the preferences.
inline constexpr const char* kShortcutKey = "shortcut";

}  // namespace vantarel
