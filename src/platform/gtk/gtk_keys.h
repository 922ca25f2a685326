#pragma once
#include <gdk/gdk.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>

#include "platform/keys.h"

namespace vantarel::gtk {

// Translates a GDK key press into the platform's layout-independent form.
platform::KeyEvent translateKey(guint16 hardwareKeycode, GdkModifierType state, bool isRepeat);

// Key monitors: the local ones are fed by every window of the program; the
// global one is the desktop shell's grabbed shortcut.
class GtkKeyMonitors : public platform::KeyMonitors {
public:
    GtkKeyMonitors();
    ~GtkKeyMonitors() override;

    std::unique_ptr<platform::MonitorToken> addGlobalMonitor(
        const platform::Chord& chord, std::function<void(const platform::KeyEvent&)> handler,
        std::function<void(const platform::ShortcutStatus&)> status, bool userChanged) override;
    std::unique_ptr<platform::MonitorToken> addLocalMonitor(
        std::function<bool(const platform::KeyEvent&)> handler) override;

    // Called by windows for their key events; true when a monitor consumed it.
    bool keyPressed(const GdkEventKey& event);
    void keyReleased(const GdkEventKey& event);
    // A window lost the keyboard: releases may go elsewhere, so forget what is down.
    void focusLost();

    using LocalHandler = std::function<bool(const platform::KeyEvent&)>;
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantarel::gtk
