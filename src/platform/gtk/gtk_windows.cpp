/*
 * Builds the program's GTK windows, runs them as ordinary windows or as sheets over a parent, and
 * creates the web views that fill them. The window system keeps plain pointers to live windows and
 * views; a window reports itself when built and takes itself out first thing when destroyed, so
 * walks over the list meet only live ones. Key events go to the system's shared key handling
 * before the page sees them. Closing a window only hides it, and its GTK widget lasts until the
 * owning object is destroyed.
 */
#include "platform/gtk/gtk_windows.h"

#include <algorithm>

#include "platform/gtk/gtk_icon_scheme.h"
#include "platform/gtk/gtk_keys.h"
#include "platform/gtk/gtk_rest.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_webview.h"

namespace vantarel::gtk {

// One instance serves the whole program, and its address never changes, so the counters can be
// handed to weak references that fire much later.
LiveObjects& liveObjects() {
    static LiveObjects live;
    return live;
}

// The weak reference keeps the address of count, so the counter must outlive the object. It goes
// down when the object is disposed of, whoever drops the last reference.
void countWhileAlive(GObject* object, int& count) {
    ++count;
    g_object_weak_ref(
        object, [](gpointer data, GObject*) { --*static_cast<int*>(data); }, &count);
}

// An accessory program's windows stay out of the taskbar and the pager.
static void setAccessoryHints(GtkWindow* window, bool accessory) {
    gtk_window_set_skip_taskbar_hint(window, accessory);
    gtk_window_set_skip_pager_hint(window, accessory);
}

// May be null on a display without input devices, so callers test it before asking for focus or a
// pointer.
GdkSeat* seatOf(GtkWidget* widget) {
    return gdk_display_get_default_seat(gtk_widget_get_display(widget));
}

static bool hasPointer(GtkWidget* widget) {
    GdkSeat* seat = seatOf(widget);
    return seat && gdk_seat_get_pointer(seat);
}

GtkWindowImpl::GtkWindowImpl(GtkWindowSystem& system, const platform::WindowOptions& options)
    : system_(system), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), closable_(options.closable) {
    // GTK holds its own reference to a toplevel. This second one keeps window_ valid even if GTK
    // destroys the widget itself, as it may for a sheet set to go with its parent; the destructor
    // gives it back.
    g_object_ref_sink(window_);
    countWhileAlive(G_OBJECT(window_), liveObjects().windows);
    GtkWindow* w = widget();
    gtk_window_set_title(w, options.title.c_str());
    gtk_window_set_deletable(w, options.closable);
    gtk_window_set_resizable(w, options.resizable);
    if (options.resizable) {
        gtk_window_set_default_size(w, options.contentSize.width, options.contentSize.height);
    } else {
        // A fixed window takes its size from its content's request. Asked of
        // the window, the size would include the title bar and shadows GTK
        // draws itself where it decorates the window (on Wayland).
        fixedContent_ = options.contentSize;
        g_signal_connect(window_, "add", G_CALLBACK(onContentAdded), this);
    }
    if (!options.miniaturizable && !options.closable) {
        gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
    }
    // Covers windows made after the program became an accessory; setAccessory updates those that
    // exist already.
    if (system_.isAccessory()) setAccessoryHints(w, true);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPress), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(onKeyRelease), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(onFocusOut), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(onConfigure), this);
    system_.added(this);
}

GtkWindowImpl::~GtkWindowImpl() {
    system_.removed(this);
    // The timers and the application's signal carry a bare pointer to this window, so they are cut
    // off even when the toolkit has stopped; one firing later would use a destroyed object.
    if (settleTimer_) g_source_remove(settleTimer_);
    if (tokenCheck_) g_source_remove(tokenCheck_);
    if (application_) g_signal_handlers_disconnect_by_data(application_, this);
    if (backendStopped()) return;  // the toolkit is gone; the process is ending
    // Handlers go before the widget, so nothing emitted during destruction calls back into this
    // half-destroyed object.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
}

void GtkWindowImpl::setTitle(const std::string& title) {
    gtk_window_set_title(widget(), title.c_str());
}

void GtkWindowImpl::center() {
    GtkWindow* w = widget();
    // GTK centres on the monitor under the pointer, and asks for the pointer
    // even when there is none.
    if (hasPointer(window_)) {
        gtk_window_set_position(w, GTK_WIN_POS_CENTER);
        return;
    }
    gtk_window_set_position(w, GTK_WIN_POS_NONE);
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display may name no primary monitor, as is usual on Wayland; the first one stands in.
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);  // the size it will be shown at
    // A window of 800 by 600 in a work area of 1920 by 1040 starting at (0, 40) goes to x = 560
    // and y = 40 + 220 = 260. One larger than the area starts at the area's corner, so its top
    // left stays in reach.
    gtk_window_move(w, area.x + std::max(0, (area.width - width) / 2),
                    area.y + std::max(0, (area.height - height) / 2));
}

void GtkWindowImpl::setMinSize(platform::Size size) {
    minSize_ = size;
    gtk_widget_set_size_request(window_, size.width, size.height);
}

void GtkWindowImpl::orderOut() {
    // Must come before the hide, because rememberFrame does nothing once the window is unmapped.
    if (settled_) rememberFrame();  // a window whose place the program keeps
    gtk_widget_hide(window_);
    windowHidden();
}

bool GtkWindowImpl::isVisible() const { return gtk_widget_get_visible(window_); }

void GtkWindowImpl::beginSheet(platform::Window& sheet) {
    auto& child = static_cast<GtkWindowImpl&>(sheet);
    // Set before the sheet is shown, since makeKeyAndOrderFront reads it to leave sheets out of
    // its hiding and token checks. The parent link and the fitting also come first, so the sheet
    // is centred on its parent at its final size.
    child.isSheet_ = true;
    GtkWindow* w = child.widget();
    gtk_window_set_transient_for(w, widget());
    gtk_window_set_modal(w, TRUE);
    gtk_window_set_destroy_with_parent(w, TRUE);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_position(w, GTK_WIN_POS_CENTER_ON_PARENT);
    child.fitSheet(*this);
    child.makeKeyAndOrderFront();
}

void GtkWindowImpl::endSheet(platform::Window& sheet) {
    auto& child = static_cast<GtkWindowImpl&>(sheet);
    gtk_widget_hide(child.window_);
    gtk_window_set_modal(child.widget(), FALSE);
    child.isSheet_ = false;
    // Presenting a hidden parent would bring it back on screen, so focus returns only to one that
    // is visible.
    if (isVisible()) {
        present(GDK_CURRENT_TIME);
        focusContent();
    }
}

// The request goes on the content, not the window: with a fixedContent_ of 420 by 300 the page
// gets that much room and any title bar is added around it.
void GtkWindowImpl::onContentAdded(GtkContainer*, GtkWidget* content, gpointer self) {
    const platform::Size size = static_cast<GtkWindowImpl*>(self)->fixedContent_;
    gtk_widget_set_size_request(content, size.width, size.height);
}

gboolean GtkWindowImpl::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkWindowImpl*>(self);
    // The program owns the window's life; closing only takes it off the screen.
    if (window->closable_) window->orderOut();
    // TRUE stops GTK's default handling, which would destroy the widget while this object still
    // uses it. A window that is not closable ignores the request.
    return TRUE;
}

gboolean GtkWindowImpl::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* window = static_cast<GtkWindowImpl*>(self);
    // The program's shortcuts come first, and a key they take never reaches the page. FALSE at the
    // end lets GTK pass other keys on to the focused view.
    if (window->system_.keys().keyPressed(*event)) return TRUE;
    // A page that cannot post to the program (the one-line page of a missing
    // template) has no way to close its sheet: Escape asks to cancel for it.
    if (event->keyval == GDK_KEY_Escape && window->isSheet_ && window->view_ &&
        !window->view_->pageCanPost()) {
        window->view_->postFromProgram(R"({"action":"cancel"})");
        return TRUE;
    }
    return FALSE;
}

gboolean GtkWindowImpl::onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self) {
    static_cast<GtkWindowImpl*>(self)->system_.keys().keyReleased(*event);
    return FALSE;
}

gboolean GtkWindowImpl::onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    // Once focus has left, releases of keys still held go elsewhere and would never arrive through
    // onKeyRelease.
    static_cast<GtkWindowImpl*>(self)->system_.keys().focusLost();
    return FALSE;
}

std::unique_ptr<platform::Window> GtkWindowSystem::createWindow(
    const platform::WindowOptions& options) {
    return std::make_unique<GtkWindowImpl>(*this, options);
}

std::unique_ptr<platform::WebView> GtkWindowSystem::createWebView(
    platform::Window& window, const std::string& handlerName,
    platform::ScriptMessageHandler& handler, platform::WebView* related) {
    iconScheme();  // registered before any page could ask for an icon
    // Ids only count up, so a message is not mistaken for one from an earlier view. The casts
    // require objects made by this window system; a null related stays null and gives a main view.
    return std::make_unique<GtkWebViewImpl>(*this, nextViewId_++,
                                            static_cast<GtkWindowImpl&>(window), handlerName,
                                            handler, static_cast<GtkWebViewImpl*>(related));
}

void GtkWindowSystem::setLinkIcons(platform::LinkIconLookup lookup) {
    iconScheme().setLinkIcons(std::move(lookup));
}

void GtkWindowSystem::setAccessory(bool accessory) {
    accessory_ = accessory;
    for (auto* window : windows_) setAccessoryHints(window->widget(), accessory);
}

// A visible sheet wins, so a further dialog opens above it and not behind. Otherwise the first
// window in the list serves, even if hidden, and with no windows the result is null.
GtkWindow* GtkWindowSystem::modalParent() const {
    for (auto* window : windows_) {
        if (window->isSheet() && window->isVisible()) return window->widget();
    }
    return windows_.empty() ? nullptr : windows_.front()->widget();
}

// Only compares addresses, so it may be called from the window's destructor; a pointer not in the
// list changes nothing.
void GtkWindowSystem::removed(GtkWindowImpl* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void GtkWindowSystem::removed(GtkWebViewImpl* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

}  // namespace vantarel::gtk
