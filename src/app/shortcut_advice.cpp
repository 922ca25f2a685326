/*
 * Turns a failed shortcut request into words for the user: a title, a detail, whether other keys
 * would help, and a line to copy. shortcutAdvice first separates keys held by someone else from a
 * desktop that gives no shortcut at all. For the latter it works out the desktop from the host's
 * details and, for compositors set up by a file, writes the binding in their own syntax; others
 * are told which command to bind. Nothing here keeps state, so the same arguments give the same
 * advice.
 */
#include "app/shortcut_advice.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "settings/chord.h"

namespace vantarel {
namespace {

using platform::ShortcutStatus;

// Compares whole items of a colon-separated list, ignoring their case: "ubuntu:GNOME" lists
// "gnome", but "sway-session" does not list "sway". The name must be passed in lower case.
bool listsDesktop(const std::string& current, const std::string& name) {
    std::stringstream list(current);
    std::string item;
    while (std::getline(list, item, ':')) {
        std::string lower;
        for (unsigned char c : item) lower += static_cast<char>(std::tolower(c));
        if (lower == name) return true;
    }
    return false;
}

// The chord's key by its keysym, with letters in capitals where the
// compositor's own examples write them so (it reads either).
std::string keyName(const platform::KeyCode& code, bool lowerLetters) {
    std::string name = keysymName(code);
    // Only one-character names are raised, "l" to "L"; a longer keysym name such as "space" must
    // keep its spelling.
    if (!lowerLetters && name.size() == 1)
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// Filled by position in compositorBinding, so reordering these fields would swap modifiers in the
// lines users copy.
struct ModifierNames {
    const char* super;
    const char* ctrl;
    const char* alt;
    const char* shift;
};

std::vector<std::string> modifierNames(std::uint32_t modifiers, const ModifierNames& names) {
    std::vector<std::string> out;
    if (modifiers & platform::kModifierCommand) out.push_back(names.super);
    if (modifiers & platform::kModifierControl) out.push_back(names.ctrl);
    if (modifiers & platform::kModifierOption) out.push_back(names.alt);
    if (modifiers & platform::kModifierShift) out.push_back(names.shift);
    return out;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
    return out;
}

std::string desktopName(DesktopKind desktop) {
    switch (desktop) {
        case DesktopKind::Sway: return "sway";
        case DesktopKind::Hyprland: return "Hyprland";
        case DesktopKind::River: return "river";
        case DesktopKind::Wayfire: return "Wayfire";
        default: return "";
    }
}

// Covers the same desktops as desktopName and compositorBinding. One that gains a binding line
// needs an entry in all three, or the advice would have blanks in it.
std::string configFile(DesktopKind desktop) {
    switch (desktop) {
        case DesktopKind::Sway: return "~/.config/sway/config";
        case DesktopKind::Hyprland: return "~/.config/hypr/hyprland.conf";
        case DesktopKind::River: return "~/.config/river/init";
        case DesktopKind::Wayfire: return "~/.config/wayfire.ini";
        default: return "";
    }
}

}  // namespace

DesktopKind desktopKind(const platform::HostInfo& host) {
    // The first match wins, and a compositor's own socket or instance counts before the listed
    // names: with swaySocket set, a desktop listed as GNOME still gives Sway.
    if (host.swaySocket || listsDesktop(host.currentDesktop, "sway")) return DesktopKind::Sway;
    if (host.hyprlandInstance || listsDesktop(host.currentDesktop, "hyprland"))
        return DesktopKind::Hyprland;
    if (listsDesktop(host.currentDesktop, "river")) return DesktopKind::River;
    if (listsDesktop(host.currentDesktop, "wayfire")) return DesktopKind::Wayfire;
    if (listsDesktop(host.currentDesktop, "gnome")) return DesktopKind::Gnome;
    return DesktopKind::Other;
}

// An empty result means the desktop has no file to add a line to, and shortcutAdvice then
// describes the binding in words instead.
std::string compositorBinding(DesktopKind desktop, const platform::Chord& chord,
                              const std::string& command) {
    const auto mods = chord.modifiers;
    switch (desktop) {
        case DesktopKind::Sway: {
            // Command+Shift+L becomes "bindsym Mod4+Shift+l exec" and the command. The key joins
            // the same list, so a chord without modifiers gets no stray plus sign.
            auto parts = modifierNames(mods, {"Mod4", "Control", "Mod1", "Shift"});
            parts.push_back(keyName(chord.code, true));
            return "bindsym " + joined(parts, "+") + " exec " + command;
        }
        case DesktopKind::Hyprland:
            // The comma after the modifiers stays even when there are none, since Hyprland reads
            // the fields by position.
            return "bind = " + joined(modifierNames(mods, {"SUPER", "CTRL", "ALT", "SHIFT"}), " ") +
                   ", " + keyName(chord.code, false) + ", exec, " + command;
        case DesktopKind::River: {
            const auto parts = modifierNames(mods, {"Super", "Control", "Alt", "Shift"});
            // riverctl also takes its arguments by position, so "None" must fill the modifiers'
            // place when there are none.
            return "riverctl map normal " + (parts.empty() ? "None" : joined(parts, "+")) + " " +
                   keyName(chord.code, false) + " spawn '" + command + "'";
        }
        case DesktopKind::Wayfire: {
            // Wayfire names keys by the kernel's input codes, not keysyms.
            std::string keys;
            for (const auto& m : modifierNames(mods, {"<super>", "<ctrl>", "<alt>", "<shift>"}))
                keys += m + " ";
            // Wayfire pairs a binding with its command by the shared ending of the two names, so
            // both must change together.
            return "binding_vantarel = " + keys + evdevKeyName(chord.code) +
                   "\ncommand_vantarel = " + command;
        }
        default: return "";
    }
}

ShortcutAdvice shortcutAdvice(const ShortcutStatus& status, const platform::Chord& chord,
                              const platform::HostInfo& host) {
    using State = ShortcutStatus::State;
    // The empty title is the sign for shortcutStatusChanged that there is no problem to show.
    if (status.state == State::Active || status.state == State::Waiting) return {};
    const std::string keys = chordText(chord);
    // Keys another program holds: other keys help, whatever the desktop.
    const bool taken = status.cause == ShortcutStatus::Cause::ChordTaken ||
                       (status.cause != ShortcutStatus::Cause::PortalRefused &&
                        status.state == State::Taken);
    // A state of Taken counts unless the portal refused, because a refusal would meet other keys
    // as well. This returns before any binding line is made, so the only thing offered is a change
    // of keys.
    if (taken)
        return {"The shortcut " + keys + " is not available",
                status.reason + " Choose another shortcut to show or hide Vantarel.", true, ""};
    const std::string& command = host.toggleCommand;
    const DesktopKind desktop = desktopKind(host);
    const std::string line = compositorBinding(desktop, chord, command);
    // A compositor set up by a file binds any keys there, whatever the cause.
    const std::string fileAdvice =
        line.empty() ? std::string()
                     : " To show or hide Vantarel with " + keys + ", add this line to " +
                           desktopName(desktop) + "’s configuration (" + configFile(desktop) +
                           ") and reload it:";
    const std::string bindCommand =
        desktop == DesktopKind::Gnome
            ? " To show or hide Vantarel from anywhere, add a shortcut running “" + command +
                  "” in Settings → Keyboard → Custom Shortcuts."
            : " To show or hide Vantarel from anywhere, bind the command “" + command +
                  "” to a key in the desktop’s keyboard settings.";
    ShortcutAdvice advice;
    // Stays empty on GNOME and unknown desktops, where shortcutStatusChanged then has no line to
    // offer for copying.
    advice.copyText = line;
    if (status.cause == ShortcutStatus::Cause::PortalRefused) {
        advice.title = "The desktop did not bind " + keys;
        advice.detail = status.reason + " Its shortcut service turned the request down, so "
                                        "other keys would fare no better.";
    } else {
        advice.title = "No global shortcut on this desktop";
        advice.detail = status.reason;
    }
    advice.detail += line.empty() ? bindCommand : fileAdvice + "\n" + line;
    return advice;
}

}  // namespace vantarel
