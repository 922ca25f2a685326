#include "settings/settings.h"

#include "settings/chord.h"

namespace vantarel {

Settings::Shortcut Settings::shortcut() const {
    const auto text = preferences_.stringForKey(kShortcutKey);
    if (!text) return {kDefaultShortcut, std::nullopt};
    if (auto chord = parseChord(*text)) return {*chord, std::nullopt};
    return {kDefaultShortcut, *text};
}

bool Settings::flag(const char* key) const {
    const auto text = preferences_.stringForKey(key);
    return text && (*text == "true" || *text == "1" || *text == "yes");
}

bool Settings::setFlag(const char* key, bool on) {
    return preferences_.setString(key, on ? "true" : "false");
}

bool Settings::setShortcut(const platform::Chord& chord) {
    return preferences_.setString(kShortcutKey, chordText(chord));
}

}  // namespace vantarel
