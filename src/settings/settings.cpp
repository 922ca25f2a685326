/*
 * Turns the strings in the preferences into chords, flags and a window rectangle, and turns them
 * back into strings when a setting is changed. Reading is forgiving: absent or unusable text gives
 * a default or nothing, not an error. No value is kept between calls, so each read asks the
 * preferences again. The setters hand back the result of the store's own write.
 */
#include "settings/settings.h"

#include <charconv>
#include <string_view>

#include "settings/chord.h"

namespace vantarel {

Settings::Shortcut Settings::shortcut() const {
    const auto text = preferences_.stringForKey(kShortcutKey);
    if (!text) return {kDefaultShortcut, std::nullopt};
    if (auto chord = parseChord(*text)) return {*chord, std::nullopt};
    // The rejected text goes back with the default, so a caller can tell a bad entry from an
    // absent one.
    return {kDefaultShortcut, *text};
}

// The match is exact, so "True" or "on" reads as off, just like an absent key.
bool Settings::flag(const char* key) const {
    const auto text = preferences_.stringForKey(key);
    return text && (*text == "true" || *text == "1" || *text == "yes");
}

bool Settings::setFlag(const char* key, bool on) {
    return preferences_.setString(key, on ? "true" : "false");
}

namespace {

// Far beyond any screen; keeps a hand-edited value from overflowing sums.
constexpr int kLimit = 1000000;

// Outer spaces are dropped, then the whole remainder must be a number: " 12 " gives 12, while
// "12px" and "+5" give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < -kLimit || value > kLimit) return std::nullopt;
    return value;
}

}  // namespace

std::optional<platform::Rect> Settings::windowGeometry() const {
    const auto text = preferences_.stringForKey(kWindowGeometryKey);
    if (!text) return std::nullopt;
    int numbers[4];
    std::string_view rest = *text;
    for (int i = 0; i < 4; ++i) {
        const auto comma = rest.find(',');
        // Fields 0 to 2 must be followed by a comma and field 3 must not: "1,2,3" fails at i = 2,
        // "1,2,3,4,5" at i = 3.
        if ((i < 3) != (comma != std::string_view::npos)) return std::nullopt;
        const auto number = wholeNumber(rest.substr(0, comma));
        if (!number) return std::nullopt;
        numbers[i] = *number;
        rest = i < 3 ? rest.substr(comma + 1) : std::string_view{};
    }
    // Only the size is restricted; x and y may be negative.
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    return platform::Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

bool Settings::setWindowGeometry(const platform::Rect& frame) {
    return preferences_.setString(kWindowGeometryKey,
                                  std::to_string(frame.x) + "," + std::to_string(frame.y) + "," +
                                      std::to_string(frame.width) + "," +
                                      std::to_string(frame.height));
}

bool Settings::setShortcut(const platform::Chord& chord) {
    return preferences_.setString(kShortcutKey, chordText(chord));
}

}  // namespace vantarel
