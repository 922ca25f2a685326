/*
 * Translates keyboard shortcuts between the form the program holds, a key code plus modifier bits,
 * and the spellings used elsewhere: readable text, X keysyms, kernel key names, Qt key codes and
 * portal triggers. Letters, digits and function keys are converted by rule, the remaining keys
 * through one table with a column per spelling. Text coming in is split, looked up and tested for
 * use as a global shortcut before a chord is returned; the converters going out do not repeat that
 * test.
 */
#include "settings/chord.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

namespace vantarel {
namespace {

using platform::Chord;

constexpr std::uint32_t kKeypad = 0x20000000;  // Qt's keypad modifier

struct NamedKey {
    std::string_view code;    // as pages name it, and as written in a chord
    std::string_view keysym;  // as X and the portal name it
    std::string_view evdev;   // the kernel's name, after "KEY_"
    std::uint32_t qt;         // Qt's key code, as KDE's shortcut service takes it
};

// Keys beyond letters, digits and F1..F24 that a shortcut may use.
constexpr NamedKey kNamedKeys[] = {
    {"Space", "space", "SPACE", 0x20},
    {"Tab", "Tab", "TAB", 0x01000001},
    {"Enter", "Return", "ENTER", 0x01000004},
    {"Backspace", "BackSpace", "BACKSPACE", 0x01000003},
    {"Delete", "Delete", "DELETE", 0x01000007},
    {"Insert", "Insert", "INSERT", 0x01000006},
    {"Home", "Home", "HOME", 0x01000010},
    {"End", "End", "END", 0x01000011},
    {"PageUp", "Page_Up", "PAGEUP", 0x01000016},
    {"PageDown", "Page_Down", "PAGEDOWN", 0x01000017},
    {"ArrowLeft", "Left", "LEFT", 0x01000012},
    {"ArrowRight", "Right", "RIGHT", 0x01000014},
    {"ArrowUp", "Up", "UP", 0x01000013},
    {"ArrowDown", "Down", "DOWN", 0x01000015},
    {"Minus", "minus", "MINUS", '-'},
    {"Equal", "equal", "EQUAL", '='},
    {"BracketLeft", "bracketleft", "LEFTBRACE", '['},
    {"BracketRight", "bracketright", "RIGHTBRACE", ']'},
    {"Backslash", "backslash", "BACKSLASH", '\\'},
    {"Semicolon", "semicolon", "SEMICOLON", ';'},
    {"Quote", "apostrophe", "APOSTROPHE", '\''},
    {"Backquote", "grave", "GRAVE", '`'},
    {"Comma", "comma", "COMMA", ','},
    {"Period", "period", "DOT", '.'},
    {"Slash", "slash", "SLASH", '/'},
    {"Numpad0", "KP_0", "KP0", kKeypad | '0'},
    {"Numpad1", "KP_1", "KP1", kKeypad | '1'},
    {"Numpad2", "KP_2", "KP2", kKeypad | '2'},
    {"Numpad3", "KP_3", "KP3", kKeypad | '3'},
    {"Numpad4", "KP_4", "KP4", kKeypad | '4'},
    {"Numpad5", "KP_5", "KP5", kKeypad | '5'},
    {"Numpad6", "KP_6", "KP6", kKeypad | '6'},
    {"Numpad7", "KP_7", "KP7", kKeypad | '7'},
    {"Numpad8", "KP_8", "KP8", kKeypad | '8'},
    {"Numpad9", "KP_9", "KP9", kKeypad | '9'},
    {"NumpadAdd", "KP_Add", "KPPLUS", kKeypad | '+'},
    {"NumpadSubtract", "KP_Subtract", "KPMINUS", kKeypad | '-'},
    {"NumpadMultiply", "KP_Multiply", "KPASTERISK", kKeypad | '*'},
    {"NumpadDivide", "KP_Divide", "KPSLASH", kKeypad | '/'},
    {"NumpadDecimal", "KP_Decimal", "KPDOT", kKeypad | '.'},
    {"NumpadEnter", "KP_Enter", "KPENTER", kKeypad | 0x01000005},
    {"Pause", "Pause", "PAUSE", 0x01000008},
    {"PrintScreen", "Print", "SYSRQ", 0x01000009},
    {"ScrollLock", "Scroll_Lock", "SCROLLLOCK", 0x01000026},
};

struct ModifierName {
    platform::Modifier bit;
    std::string_view text;
    std::string_view portal;
};

// This order decides how modifiers are written in both chordText and portalTrigger, whatever order
// they were typed in.
constexpr std::array<ModifierName, 4> kModifierOrder{{
    {platform::kModifierCommand, "Super", "LOGO"},
    {platform::kModifierControl, "Ctrl", "CTRL"},
    {platform::kModifierOption, "Alt", "ALT"},
    {platform::kModifierShift, "Shift", "SHIFT"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Typed text is looked up ignoring case, codes already held in a chord by exact spelling. Null
// when the table has no such key.
const NamedKey* namedKey(std::string_view code, bool ignoreCase) {
    for (const NamedKey& key : kNamedKeys) {
        if (ignoreCase ? equalsIgnoringCase(key.code, code) : key.code == code) return &key;
    }
    return nullptr;
}

// Takes the page spelling exactly: "KeyL" passes, "keyl" and a bare "L" do not, so code[3] is the
// capital letter.
bool isLetterCode(std::string_view code) {
    return code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z';
}

bool isDigitCode(std::string_view code) {
    return code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9';
}

// 1..24 for "F1".."F24", else 0.
int functionNumber(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || (code[0] != 'F' && code[0] != 'f')) return 0;
    int number = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    // Refuses "F05", which would otherwise pass as 5; "F25" falls to the range test below.
    if (code[1] == '0') return 0;
    return number >= 1 && number <= 24 ? number : 0;
}

bool isKnownKey(std::string_view code) {
    return isLetterCode(code) || isDigitCode(code) || functionNumber(code) ||
           namedKey(code, false);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<platform::Modifier> parseModifier(std::string_view word) {
    for (std::string_view name : {"super", "meta", "logo", "win", "cmd", "command"})
        if (equalsIgnoringCase(word, name)) return platform::kModifierCommand;
    for (std::string_view name : {"ctrl", "control"})
        if (equalsIgnoringCase(word, name)) return platform::kModifierControl;
    for (std::string_view name : {"alt", "option"})
        if (equalsIgnoringCase(word, name)) return platform::kModifierOption;
    if (equalsIgnoringCase(word, "shift")) return platform::kModifierShift;
    return std::nullopt;
}

std::optional<std::string> parseKey(std::string_view word) {
    // A single character is a letter or digit key, so "f" becomes "KeyF" and never reaches the
    // function key test. Punctuation is refused here and has to be spelled out, as in "Semicolon".
    if (word.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (c >= 'A' && c <= 'Z') return std::string("Key") + c;
        if (c >= '0' && c <= '9') return std::string("Digit") + c;
        return std::nullopt;
    }
    // Rebuilt from the number, and below taken from the table, so that "f5" and "pageup" are
    // stored as "F5" and "PageUp", the spelling that exact comparisons with a chord's code expect.
    if (int number = functionNumber(word)) return "F" + std::to_string(number);
    if (const NamedKey* key = namedKey(word, true)) return std::string(key->code);
    return std::nullopt;
}

}  // namespace

std::string chordText(const Chord& chord) {
    std::string text;
    for (const auto& modifier : kModifierOrder) {
        if (chord.modifiers & modifier.bit) {
            text += modifier.text;
            text += '+';
        }
    }
    // Letters and digits drop their prefix, so "KeyL" with Super and Shift reads "Super+Shift+L";
    // other codes are written whole, and parseKey accepts both forms.
    if (isLetterCode(chord.code)) text += chord.code[3];
    else if (isDigitCode(chord.code)) text += chord.code[5];
    else text += chord.code;
    return text;
}

std::optional<Chord> parseChord(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        // With no further plus, npos as the count takes the rest of the text. At least one word is
        // pushed even for empty text, which words.back() below relies on.
        words.push_back(trim(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    Chord chord;
    // All words but the last must be modifiers; a repeated one sets the same bit again, and an
    // empty one, as in "Super++L", fails the parse.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const auto modifier = parseModifier(words[i]);
        if (!modifier) return std::nullopt;
        chord.modifiers |= *modifier;
    }
    auto key = parseKey(words.back());
    if (!key) return std::nullopt;
    chord.code = std::move(*key);
    if (!isUsableChord(chord)) return std::nullopt;
    return chord;
}

bool isUsableChord(const Chord& chord) {
    if (!isKnownKey(chord.code)) return false;
    if (functionNumber(chord.code)) return true;
    // Shift alone is not enough, because Shift with a letter is ordinary typing: "Shift+A" is
    // refused.
    constexpr std::uint32_t strong =
        platform::kModifierCommand | platform::kModifierControl | platform::kModifierOption;
    return (chord.modifiers & strong) != 0;
}

std::string keysymName(const platform::KeyCode& code) {
    // Lower case matters: X has separate keysyms for "l" and "L", and the unshifted one names the
    // key.
    if (isLetterCode(code))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(code[3]))));
    if (isDigitCode(code)) return std::string(1, code[5]);
    if (const NamedKey* key = namedKey(code, false)) return std::string(key->keysym);
    return code;  // F1..F24 are their own keysym names
}

std::string evdevKeyName(const platform::KeyCode& code) {
    if (isLetterCode(code)) return std::string("KEY_") + code[3];
    if (isDigitCode(code)) return std::string("KEY_") + code[5];
    if (const NamedKey* key = namedKey(code, false)) return "KEY_" + std::string(key->evdev);
    return "KEY_" + code;  // KEY_F1..KEY_F24
}

std::uint32_t qtKeyCode(const Chord& chord) {
    std::uint32_t key = 0;
    // Qt's codes for letters and digits are their ASCII values, capitals for letters. Function
    // keys count up from F1 at 0x01000030, so F5 is 0x01000034.
    if (isLetterCode(chord.code)) key = static_cast<unsigned char>(chord.code[3]);
    else if (isDigitCode(chord.code)) key = static_cast<unsigned char>(chord.code[5]);
    else if (const NamedKey* named = namedKey(chord.code, false)) key = named->qt;
    else if (int number = functionNumber(chord.code)) key = 0x01000030 + (number - 1);
    // Checked before the modifiers are added, or an unknown key would return modifier bits alone
    // instead of 0.
    if (!key) return 0;
    // The modifier bits do not overlap the key codes, so they combine by or: Super+Shift+L is 0x4C
    // | 0x10000000 | 0x02000000 = 0x1200004C.
    if (chord.modifiers & platform::kModifierCommand) key |= 0x10000000;
    if (chord.modifiers & platform::kModifierControl) key |= 0x04000000;
    if (chord.modifiers & platform::kModifierOption) key |= 0x08000000;
    if (chord.modifiers & platform::kModifierShift) key |= 0x02000000;
    return key;
}

std::string portalTrigger(const Chord& chord) {
    std::string text;
    for (const auto& modifier : kModifierOrder) {
        if (chord.modifiers & modifier.bit) {
            text += modifier.portal;
            text += '+';
        }
    }
    // "Ctrl+Alt+Space" comes out as "CTRL+ALT+space": portal names for the modifiers, the X name
    // for the key.
    return text + keysymName(chord.code);
}

bool isChordPress(const Chord& chord, const platform::KeyEvent& event) {
    // A chord without a key is refused first, since with no modifiers either it would match any
    // event whose code is empty. The mask lets extra modifiers through: pressing Ctrl+Shift+L also
    // counts as Ctrl+L.
    return !chord.code.empty() && event.code == chord.code &&
           (event.modifiers & chord.modifiers) == chord.modifiers;
}

bool matchesChord(const Chord& chord, const platform::KeyEvent& event) {
    return !event.isRepeat && isChordPress(chord, event);
}

}  // namespace vantarel
