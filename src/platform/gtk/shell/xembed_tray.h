#pragma once
#include <gdk/gdk.h>

#include <functional>

// Whether an XEmbed system tray manages the default screen (someone owns the
// _NET_SYSTEM_TRAY_S<n> selection), and word when that changes. Without a
// tray a GtkStatusIcon is not docked anywhere and shows as a small toplevel
// window of its own, so the fallback icon waits for one.
namespace vantarel::gtkshell {

// Whether an XEmbed tray manages the default screen now; false off X11.
bool xembedTrayPresent();

class XEmbedTrayWatch {
public:
    // `changed` runs with the new state each time a tray appears or goes.
    explicit XEmbedTrayWatch(std::function<void(bool present)> changed);
    ~XEmbedTrayWatch();
    XEmbedTrayWatch(const XEmbedTrayWatch&) = delete;
    XEmbedTrayWatch& operator=(const XEmbedTrayWatch&) = delete;

    bool present() const { return present_; }

private:
    static GdkFilterReturn onEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);
    bool ownerExists() const;

    std::function<void(bool)> changed_;
    GdkDisplay* display_ = nullptr;
    unsigned long selection_ = 0;  // an X Atom
    int fixesEventBase_ = -1;      // -1: no XFixes, no watching
    bool present_ = false;
};

}  // namespace vantarel::gtkshell
