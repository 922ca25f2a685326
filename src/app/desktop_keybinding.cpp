/*
 * Decides how the toggle shortcut stands in the desktop's own settings, working on values passed
 * in and writing nothing itself. The desktop's name is first matched to a known kind, which fixes
 * how a chord is spelt. The stored bindings are then scanned with that spelling, giving our own
 * entry and whoever else holds the keys. That result tells whether ours already has the chord, and
 * supplies the id when an entry is built to be written. Pass the same desktop and chord to each
 * step, since the spelling depends on both.
 */
#include "app/desktop_keybinding.h"

#include <cctype>
#include <cstdint>
#include <sstream>

#include "settings/chord.h"

namespace vantarel {
namespace {

using platform::KeybindingDesktop;

// The cast matters: tolower is undefined for negative values, which bytes of non-ASCII text can be
// where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// `name` must already be lower case, as only the list's entries are lowered. Whole entries are
// compared: "ubuntu:GNOME" lists "gnome", while "gnome-classic" alone does not.
bool listsDesktop(const std::string& current, const std::string& name) {
    std::stringstream list(current);
    std::string item;
    while (std::getline(list, item, ':'))
        if (lower(item) == name) return true;
    return false;
}

// Modifier bits of a parsed accelerator; beyond the chord's own, those no
// chord of ours holds, so a binding with them never equals ours.
constexpr std::uint32_t kMeta = 1u << 8;
constexpr std::uint32_t kHyper = 1u << 9;
constexpr std::uint32_t kRelease = 1u << 10;

struct Parsed {
    std::uint32_t modifiers = 0;
    std::string key;  // lower case
};

// Expects a lower-case name without its angle brackets.
std::optional<std::uint32_t> modifierBit(const std::string& name) {
    struct Name {
        const char* text;
        std::uint32_t bit;
    };
    // Spellings that share a bit compare equal later, so "<Primary>l" matches "<Ctrl>l".
    static constexpr Name kNames[] = {
        {"shift", platform::kModifierShift},     {"shft", platform::kModifierShift},
        {"control", platform::kModifierControl}, {"ctrl", platform::kModifierControl},
        {"ctl", platform::kModifierControl},     {"primary", platform::kModifierControl},
        {"alt", platform::kModifierOption},      {"mod1", platform::kModifierOption},
        {"super", platform::kModifierCommand},   {"mod4", platform::kModifierCommand},
        {"meta", kMeta},                         {"hyper", kHyper},
        {"release", kRelease},
    };
    for (const Name& n : kNames)
        if (name == n.text) return n.bit;
    return std::nullopt;
}

// "<Primary><Shift>L" gives the control and shift bits and the key "l". The bits are or-ed
// together, so the order of modifiers and repeats make no difference.
std::optional<Parsed> parseAccelerator(const std::string& text) {
    Parsed parsed;
    std::size_t at = 0;
    while (at < text.size() && text[at] == '<') {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) return std::nullopt;
        const auto bit = modifierBit(lower(text.substr(at + 1, end - at - 1)));
        // One unknown modifier rejects the whole text; dropping it instead could make a different
        // binding look like ours.
        if (!bit) return std::nullopt;
        parsed.modifiers |= *bit;
        at = end + 1;
    }
    // All that follows the last modifier is the key, not checked against known key names.
    // "<Super>" alone leaves it empty.
    parsed.key = lower(text.substr(at));
    // Empty and "disabled" bind nothing.
    if (parsed.key.empty() || (parsed.key == "disabled" && parsed.modifiers == 0))
        return std::nullopt;
    return parsed;
}

bool holdsChord(const std::vector<std::string>& accelerators, const std::string& ours) {
    for (const auto& accelerator : accelerators)
        if (sameAccelerator(accelerator, ours)) return true;
    return false;
}

}  // namespace

KeybindingDesktop keybindingDesktopNamed(const std::string& currentDesktop) {
    // Budgie names GNOME too ("Budgie:GNOME"): it is looked for first.
    if (listsDesktop(currentDesktop, "budgie")) return KeybindingDesktop::Budgie;
    if (listsDesktop(currentDesktop, "x-cinnamon") || listsDesktop(currentDesktop, "cinnamon"))
        return KeybindingDesktop::Cinnamon;
    if (listsDesktop(currentDesktop, "mate")) return KeybindingDesktop::Mate;
    if (listsDesktop(currentDesktop, "kde")) return KeybindingDesktop::Plasma;
    if (listsDesktop(currentDesktop, "gnome")) return KeybindingDesktop::Gnome;
    return KeybindingDesktop::Other;
}

// `keybindings` may be null; it is tested before hasStore is called on it.
KeybindingDesktop keybindingDesktop(const platform::HostInfo& host,
                                    platform::DesktopKeybindings* keybindings) {
    const KeybindingDesktop desktop = keybindingDesktopNamed(host.currentDesktop);
    if (desktop == KeybindingDesktop::Other || !keybindings || !keybindings->hasStore(desktop))
        return KeybindingDesktop::Other;
    return desktop;
}

std::string keybindingPlace(KeybindingDesktop desktop) {
    switch (desktop) {
        case KeybindingDesktop::Gnome: return "GNOME Settings → Keyboard → Custom Shortcuts";
        case KeybindingDesktop::Budgie: return "Budgie Control Center → Keyboard → Custom Shortcuts";
        case KeybindingDesktop::Cinnamon:
            return "System Settings → Keyboard → Shortcuts → Custom Shortcuts";
        case KeybindingDesktop::Mate: return "Control Center → Keyboard Shortcuts → Custom Shortcuts";
        case KeybindingDesktop::Plasma: return "System Settings → Shortcuts";
        case KeybindingDesktop::Other: break;
    }
    return "the desktop’s keyboard settings";
}

// The order of modifiers is fixed here, but comparison goes through sameAccelerator, so entries
// written in another order still match.
std::string desktopAccelerator(KeybindingDesktop desktop, const platform::Chord& chord) {
    if (desktop == KeybindingDesktop::Plasma) return std::to_string(qtKeyCode(chord));
    std::string text;
    if (chord.modifiers & platform::kModifierCommand)
        text += desktop == KeybindingDesktop::Mate ? "<Mod4>" : "<Super>";
    if (chord.modifiers & platform::kModifierControl) text += "<Control>";
    if (chord.modifiers & platform::kModifierOption) text += "<Alt>";
    if (chord.modifiers & platform::kModifierShift) text += "<Shift>";
    return text + keysymName(chord.code);
}

bool sameAccelerator(const std::string& a, const std::string& b) {
    // Plasma's: Qt key codes, one number for the keys and their modifiers.
    const auto isCode = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    // One code is enough to compare as plain text: "5" never equals "<Super>5". "0" matches
    // nothing, not even another "0".
    if (isCode(a) || isCode(b)) return a == b && a != "0";
    const auto left = parseAccelerator(a);
    const auto right = parseAccelerator(b);
    return left && right && left->modifiers == right->modifiers && left->key == right->key;
}

// "'/opt/my apps/vantarel' --toggle" splits into the path between the quotes and " --toggle", and
// is accepted.
bool isToggleCommand(const std::string& command) {
    std::string program, rest;
    if (!command.empty() && command.front() == '\'') {
        // A path with spaces, as a shell quotes it.
        const std::size_t close = command.find('\'', 1);
        if (close == std::string::npos) return false;
        program = command.substr(1, close - 1);
        rest = command.substr(close + 1);
    } else {
        // With no space, the whole command is the program and `rest` is empty, so the option check
        // below refuses it.
        const std::size_t space = command.find(' ');
        program = command.substr(0, space);
        rest = space == std::string::npos ? "" : command.substr(space);
    }
    std::istringstream words(rest);
    std::string option, more;
    // Exactly one argument is allowed: the first read must succeed and the second must fail.
    if (!(words >> option) || (words >> more) || option != "--toggle") return false;
    const std::size_t slash = program.rfind('/');
    return program.substr(slash == std::string::npos ? 0 : slash + 1) == "vantarel";
}

KeybindingLookup lookUpKeybinding(const platform::DesktopBindings& bindings,
                                  KeybindingDesktop desktop, const platform::Chord& chord) {
    KeybindingLookup lookup;
    const std::string accelerator = desktopAccelerator(desktop, chord);
    for (const auto& custom : bindings.custom) {
        if (isToggleCommand(custom.command)) {
            // The first toggle entry found is ours. Later ones are skipped too, so a duplicate is
            // never reported as holding the keys.
            if (!lookup.ours) lookup.ours = custom;
            continue;
        }
        // The first holder found is kept, named by its command when it has no name.
        if (lookup.takenBy.empty() && holdsChord(custom.bindings, accelerator))
            lookup.takenBy = "the custom shortcut “" +
                             (custom.name.empty() ? custom.command : custom.name) + "”";
    }
    // Runs after the custom entries, so a custom shortcut on the same chord is the one reported.
    for (const auto& fixed : bindings.fixed) {
        if (lookup.takenBy.empty() && sameAccelerator(fixed.accelerator, accelerator))
            lookup.takenBy = "the desktop’s own shortcut “" + fixed.setting + "”";
    }
    return lookup;
}

bool oursHasChord(const KeybindingLookup& lookup, KeybindingDesktop desktop,
                  const platform::Chord& chord) {
    return lookup.ours && holdsChord(lookup.ours->bindings, desktopAccelerator(desktop, chord));
}

platform::CustomKeybinding keybindingToWrite(const KeybindingLookup& lookup,
                                             KeybindingDesktop desktop,
                                             const platform::Chord& chord,
                                             const std::string& command) {
    platform::CustomKeybinding binding;
    // Keeping the id is what ties the result to the existing entry.
    if (lookup.ours) binding.id = lookup.ours->id;
    binding.name = "Show or hide Vantarel";
    binding.command = command;
    // Replaces the whole list: other accelerators our entry had are not carried over.
    binding.bindings = {desktopAccelerator(desktop, chord)};
    return binding;
}

}  // namespace vantarel
