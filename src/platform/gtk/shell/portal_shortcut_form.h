#pragma once
#include <gio/gio.h>

#include <optional>
#include <string>

#include "platform/keys.h"

// What goes to and comes from the GlobalShortcuts portal for our one
// shortcut.
namespace vantarel::gtkshell {

// The shortcut's id in the portal session, and what the desktop shows for it.
inline constexpr const char* kPortalShortcutId = "toggle-window";
inline constexpr const char* kPortalShortcutDescription = "Show or hide Vantarel";
// The app id the host registry is told, and the session token made from it:
// a desktop that keys its shortcuts by the token (KDE's, through kglobalaccel)
// then finds the same entry, and the keys the user gave it, at every start.
inline constexpr const char* kPortalAppId = "org.vantarel.Vantarel";
inline constexpr const char* kPortalSessionToken = "org_vantarel_Vantarel";

// Our shortcut as a(sa{sv}), asking for `chord` as its trigger (floating).
GVariant* portalShortcuts(const platform::Chord& chord);

// Our shortcut's trigger description in a reply's `shortcuts` (a(sa{sv})
// within `results`, or the array itself): "" when the portal gives none;
// nothing when our shortcut is not among them.
std::optional<std::string> portalBoundTrigger(GVariant* results);
std::optional<std::string> portalListedTrigger(GVariant* shortcuts);

// An Activated signal's (osta{sv}): the session, the shortcut's id and the
// activation token ("" where it has none); nothing for other parameters.
struct PortalActivation {
    std::string session;
    std::string id;
    std::string activationToken;
};
std::optional<PortalActivation> portalActivation(GVariant* parameters);

// A ShortcutsChanged signal's (oa(sa{sv})): the session, and our shortcut's
// trigger among the shortcuts as portalListedTrigger gives it; nothing for
// other parameters.
struct PortalShortcutsChanged {
    std::string session;
    std::optional<std::string> trigger;
};
std::optional<PortalShortcutsChanged> portalShortcutsChanged(GVariant* parameters);

// The session handle CreateSession's results name: documented as a string,
// sent as an object path by some portals.
std::string portalSessionHandle(GVariant* results);

}  // namespace vantarel::gtkshell
