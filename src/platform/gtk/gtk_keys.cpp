/*
 * Delivers key events to global and local monitors. A global monitor asks for an X11 grab first
 * and a desktop portal shortcut next, and hears through its status callback when there is no
 * session bus. Local monitors sit in a shared State: keyPressed() translates a GTK event and
 * offers it to them, while keyReleased() and focusLost() maintain the set of held keys that tells
 * a repeat from a new press.
 */
#include "platform/gtk/gtk_keys.h"

#include <cstdio>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/key_codes.h"
#include "platform/gtk/shell/portal_shortcut.h"
#include "platform/gtk/shell/shell.h"

namespace vantarel::gtk {

struct GtkKeyMonitors::State {
    // A list, because each token keeps an iterator to its own entry, and those stay valid when
    // other entries come and go.
    std::list<LocalHandler> handlers;
    // Keys pressed and not yet released: a second press is auto-repeat.
    std::set<guint16> down;
};

namespace {

// Removes its handler when the program drops the token.
class LocalToken : public platform::MonitorToken {
public:
    LocalToken(std::weak_ptr<GtkKeyMonitors::State> state,
               std::list<std::function<bool(const platform::KeyEvent&)>>::iterator it)
        : state_(std::move(state)), it_(it) {}
    ~LocalToken() override;

private:
    // Weak, so a token may outlive the monitors; its destructor then finds no state and does
    // nothing.
    std::weak_ptr<GtkKeyMonitors::State> state_;
    std::list<std::function<bool(const platform::KeyEvent&)>>::iterator it_;
};

}  // namespace

LocalToken::~LocalToken() {
    if (auto state = state_.lock()) state->handlers.erase(it_);
}

platform::KeyEvent translateKey(guint16 hardwareKeycode, GdkModifierType state, bool isRepeat) {
    platform::KeyEvent event;
    event.code = gtkshell::codeForKeycode(hardwareKeycode);
    if (state & GDK_SHIFT_MASK) event.modifiers |= platform::kModifierShift;
    if (state & GDK_CONTROL_MASK) event.modifiers |= platform::kModifierControl;
    if (state & GDK_MOD1_MASK) event.modifiers |= platform::kModifierOption;
    // Super arrives as the virtual SUPER bit or, on plain X11 maps, as Mod4.
    if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) event.modifiers |= platform::kModifierCommand;
    event.isRepeat = isRepeat;
    return event;
}

GtkKeyMonitors::GtkKeyMonitors() : state_(std::make_shared<State>()) {}
GtkKeyMonitors::~GtkKeyMonitors() = default;

std::unique_ptr<platform::MonitorToken> GtkKeyMonitors::addGlobalMonitor(
    const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
    std::function<void(const platform::ShortcutStatus&)> status, bool userChanged) {
    // Handler and status are not moved here, since both are needed again below when the grab gives
    // nothing.
    if (auto grab = gtkshell::grabX11Shortcut(chord, handler, status)) return grab;
    const auto noShortcut = [] {
        std::fprintf(stderr,
                     "vantarel: no global shortcut on this display; bind `vantarel --toggle` "
                     "to a desktop shortcut instead\n");
    };
    // Elsewhere (Wayland) only the desktop portal can give a shortcut.
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        GErrorPtr owned(error);
        std::fprintf(stderr, "vantarel: no session bus: %s\n", error->message);
        noShortcut();
        if (status) {
            status({platform::ShortcutStatus::State::Unavailable,
                    "This desktop lets no program have a shortcut of its own.", "",
                    platform::ShortcutStatus::Cause::NoPortal});
        }
        return nullptr;
    }
    return gtkshell::bindPortalShortcut(
        bus.get(), chord, userChanged, std::move(handler),
        [status = std::move(status), noShortcut](const platform::ShortcutStatus& news) {
            if (news.state == platform::ShortcutStatus::State::Unavailable) noShortcut();
            if (status) status(news);
        });
}

std::unique_ptr<platform::MonitorToken> GtkKeyMonitors::addLocalMonitor(
    std::function<bool(const platform::KeyEvent&)> handler) {
    state_->handlers.push_back(std::move(handler));
    return std::make_unique<LocalToken>(state_, std::prev(state_->handlers.end()));
}

bool GtkKeyMonitors::keyPressed(const GdkEventKey& event) {
    // insert() reports false for a keycode already held: key 38 pressed twice with no release
    // between gives repeat false, then true.
    const bool repeat = !state_->down.insert(event.hardware_keycode).second;
    const auto translated =
        translateKey(event.hardware_keycode, static_cast<GdkModifierType>(event.state), repeat);
    // A copy: a handler may add or remove monitors while we iterate.
    const std::list<LocalHandler> handlers = state_->handlers;
    bool consumed = false;
    // The handler is called before the or, so one that consumes the key does not keep later ones
    // from seeing it. A monitor removed during the loop still gets this event from the copy.
    for (const auto& handler : handlers) consumed = handler(translated) || consumed;
    return consumed;
}

void GtkKeyMonitors::keyReleased(const GdkEventKey& event) {
    state_->down.erase(event.hardware_keycode);
}

// A key let go while another window has the focus sends no release here; without clearing, its
// next press would count as a repeat.
void GtkKeyMonitors::focusLost() { state_->down.clear(); }

}  // namespace vantarel::gtk
