/*
 * Lets a GTK window that shows a web page take drops, with the page deciding where they land and a
 * receiver taking the data. While a drag moves, onMotion asks the page whether the point takes a
 * drop and passes that on to the drag. onDrop then starts two waits, for the page's description of
 * the place and for the offered types, read one after another by onDataReceived. Whichever ends
 * last lets finishIfRead hand the drop on and end the drag. The state hangs on the window, and
 * late answers reach it through weak pointers and are ignored if their drag is no longer the
 * current one.
 */
#include "platform/gtk/gtk_drop.h"

#include <webkit2/webkit2.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gtk/glib_ptr.h"

namespace vantarel::gtk {
namespace {

constexpr const char* kDropsKey = "vantarel-drops";

// The drop being read: its types one after another, and the page's answer.
struct Reading {
    // A reference of its own, since reading goes on after the drop handler has returned.
    GObjectPtr<GdkDragContext> context;
    guint time = 0;
    std::vector<std::string> types;
    // Index of the type whose data is awaited; equal to the number of types once all have been
    // read.
    std::size_t next = 0;
    platform::Drop drop;
    // Set once the page has answered, even when the answer was an error.
    bool placeKnown = false;
};

// The window owns this through a shared pointer; questions put to the page hold weak ones, so an
// answer may come after it is gone.
struct Drops {
    DropHost host;
    // Present from an accepted drop until finishIfRead takes it out.
    std::optional<Reading> reading;
    // The drag over the window now, between its motions and its leave or drop.
    GdkDragContext* hovering = nullptr;
};

using DropsPtr = std::shared_ptr<Drops>;

// Null when the window takes no drops, or no longer does.
DropsPtr* dropsOf(GtkWidget* window) {
    return static_cast<DropsPtr*>(g_object_get_data(G_OBJECT(window), kDropsKey));
}

// The list of targets belongs to the drag context and is not freed here.
std::vector<std::string> offeredTypes(GdkDragContext* context) {
    std::vector<std::string> types;
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
        types.push_back(takeString(gdk_atom_name(GDK_POINTER_TO_ATOM(target->data))));
    return types;
}

// A link or a copy: never a move, after which a file manager would delete
// what was dropped.
GdkDragAction actionFor(GdkDragContext* context) {
    // A link wins when both are offered. A source that offers only a move gets 0, which onMotion
    // refuses.
    const GdkDragAction offered = gdk_drag_context_get_actions(context);
    if (offered & GDK_ACTION_LINK) return GDK_ACTION_LINK;
    if (offered & GDK_ACTION_COPY) return GDK_ACTION_COPY;
    return static_cast<GdkDragAction>(0);
}

// The page's own coordinates (CSS pixels) of a point in the window.
std::pair<int, int> pagePoint(const DropHost& host, int x, int y) {
    // Starting from the window's own point leaves usable values if GTK cannot translate, as it
    // then stores nothing.
    int vx = x, vy = y;
    gtk_widget_translate_coordinates(host.window, host.view, x, y, &vx, &vy);
    const double zoom = webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(host.view));
    // At a zoom of 1.5, a point 300 pixels across the view is 200 in the page.
    if (zoom > 0) {
        vx = static_cast<int>(std::lround(vx / zoom));
        vy = static_cast<int>(std::lround(vy / zoom));
    }
    return {vx, vy};
}

std::string pointArguments(std::pair<int, int> point) {
    return std::to_string(point.first) + ", " + std::to_string(point.second);
}

// UTF-16 as Mozilla's type carries it (with a byte order mark or little-endian).
std::optional<std::string> fromUtf16(const guchar* bytes, gsize length) {
    const char* from = "UTF-16LE";
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) from = "UTF-16BE";
    // The mark is skipped so that it does not become an invisible first character of the text.
    if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bytes += 2;
        length -= 2;
    }
    // Clearing the lowest bit of the length drops an odd last byte: 7 bytes are converted as 6,
    // whole UTF-16 units.
    gsize written = 0;
    GCharPtr text(g_convert(reinterpret_cast<const char*>(bytes), static_cast<gssize>(length & ~gsize{1}),
                            "UTF-8", from, nullptr, &written, nullptr));
    if (!text) return std::nullopt;
    return std::string(text.get(), written);
}

// A target's data as UTF-8 text; nothing when it is not text.
std::optional<std::string> textOf(GtkSelectionData* selection) {
    // A negative length means the source delivered nothing.
    const gint length = gtk_selection_data_get_length(selection);
    const guchar* bytes = gtk_selection_data_get_data(selection);
    if (length < 0 || !bytes) return std::nullopt;
    std::optional<std::string> text;
    const std::string raw(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    // A zero byte with more after it is taken for UTF-16: "h" and "t" in four bytes have one at
    // index 1, and 2 is less than 4. In "abc" with a closing zero it is at index 3, and 4 is not
    // less than 4, so that stays ordinary text.
    const std::size_t nul = raw.find('\0');
    if (nul != std::string::npos && nul + 1 < raw.size()) {
        text = fromUtf16(bytes, static_cast<gsize>(length));
    } else if (GCharPtr converted{reinterpret_cast<char*>(gtk_selection_data_get_text(selection))}) {
        text = converted.get();  // the text types, in whatever charset they came
    } else {
        // GTK does not convert types it does not know as text, so their bytes are used as they
        // came, up to a closing zero if there is one.
        text = raw.substr(0, nul);
    }
    while (text && !text->empty() && text->back() == '\0') text->pop_back();
    if (!text || !g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr))
        return std::nullopt;
    return text;
}

// Forgetting the drag makes an answer still on its way for an earlier motion have no effect.
void hideShown(Drops& drops) {
    drops.hovering = nullptr;
    drops.host.run("window.showDropTarget && showDropTarget(null)");
}

// Once the data and the page's answer are in: handed on, and the drag told.
void finishIfRead(Drops& drops) {
    // Called after the page's answer and after the last type; the call that comes first returns at
    // the check below. A reading must be present.
    Reading& reading = *drops.reading;
    if (!reading.placeKnown || reading.next < reading.types.size()) return;
    // Moved out and cleared before the receiver is called, so the state is already free for
    // another drop. `reading` must not be used after the reset.
    Reading done = std::move(reading);
    drops.reading.reset();
    platform::DropReceiver* receiver = drops.host.receiver();
    const bool taken = receiver && !done.drop.data.empty() &&
                       receiver->didReceiveDrop(done.drop, droppedFiles());
    // The drag is ended even when nothing was taken, so the source is not left waiting. The first
    // FALSE tells it not to delete its data.
    gtk_drag_finish(done.context.get(), taken, FALSE, done.time);
}

gboolean onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    Drops& drops = **static_cast<DropsPtr*>(data);
    platform::DropReceiver* receiver = drops.host.receiver();
    const GdkDragAction action = actionFor(context);
    if (!receiver || !action || receiver->typesToRead(offeredTypes(context)).empty()) {
        // No action refuses the drop at this point. TRUE is returned all the same, because the
        // status has been given here.
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    // The page shows where the drop would land and says whether anything
    // takes it there (not the toolbar); the drag is told once it has.
    drops.hovering = context;
    // The comparison with true turns whatever the page returns into a plain yes or no, and a page
    // without the function counts as no.
    const std::string script = "window.showDropTarget ? showDropTarget(" +
                               pointArguments(pagePoint(drops.host, x, y)) + ") === true : false";
    // The context is kept only to be compared: if the drag has left or dropped meanwhile,
    // `hovering` differs and its status is not touched.
    drops.host.ask(script, [weak = std::weak_ptr<Drops>(*static_cast<DropsPtr*>(data)), context, action,
                            time](const std::string& answer) {
        auto held = weak.lock();
        if (!held || held->hovering != context) return;
        gdk_drag_status(context, answer == "true" ? action : static_cast<GdkDragAction>(0), time);
    });
    return TRUE;
}

void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    hideShown(**static_cast<DropsPtr*>(data));
}

gboolean onDrop(GtkWidget* window, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    DropsPtr& drops = *static_cast<DropsPtr*>(data);
    // Done before anything else, so a late motion answer cannot give a status to a drag that is
    // being dropped.
    hideShown(*drops);
    platform::DropReceiver* receiver = drops->host.receiver();
    std::vector<std::string> types =
        receiver ? receiver->typesToRead(offeredTypes(context)) : std::vector<std::string>{};
    // One drop at a time: a second while the first is read is refused.
    if (types.empty() || drops->reading) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    // Filled in before the page is asked, as its answer is matched against the context. Even an
    // immediate answer cannot end the reading, since `next` is 0 and there is at least one type,
    // so `reading` is still valid for the request below.
    drops->reading.emplace();
    Reading& reading = *drops->reading;
    reading.context = GObjectPtr<GdkDragContext>::ref(context);
    reading.time = time;
    reading.types = std::move(types);
    const std::string script = "window.dropTarget ? dropTarget(" +
                               pointArguments(pagePoint(drops->host, x, y)) + ") : null";
    drops->host.ask(script, [weak = std::weak_ptr<Drops>(drops),
                             context = static_cast<void*>(context)](const std::string& answer) {
        auto held = weak.lock();
        if (!held || !held->reading || held->reading->context.get() != context) return;
        // An error becomes "null", the same as from a page without dropTarget, so the receiver
        // does not get error text as a place.
        held->reading->drop.placeJson = answer.starts_with("error:") ? "null" : answer;
        held->reading->placeKnown = true;
        finishIfRead(*held);
    });
    // Only the first type is asked for here; onDataReceived asks for each following one.
    gtk_drag_get_data(window, context, gdk_atom_intern(reading.types.front().c_str(), FALSE), time);
    return TRUE;
}

void onDataReceived(GtkWidget* window, GdkDragContext* context, gint, gint,
                    GtkSelectionData* selection, guint, guint time, gpointer data) {
    Drops& drops = **static_cast<DropsPtr*>(data);
    if (!drops.reading || drops.reading->context.get() != context) return;
    Reading& reading = *drops.reading;
    // A type that yields no text is left out, but the index still moves on, so the drop can hold
    // fewer entries than there were types.
    if (std::optional<std::string> text = textOf(selection))
        reading.drop.data.push_back({reading.types[reading.next], std::move(*text)});
    // With three types, `next` becomes 1 and then 2, each time asking for another; at 3 it falls
    // through to finishIfRead, which may still have to wait for the page.
    if (++reading.next < reading.types.size()) {
        gtk_drag_get_data(window, context, gdk_atom_intern(reading.types[reading.next].c_str(), FALSE),
                          time);
        return;
    }
    finishIfRead(drops);
}

}  // namespace

void takeDrops(DropHost host) {
    // Taken out first, because `host` is moved from below.
    GtkWidget* window = host.window;
    auto* drops = new DropsPtr(std::make_shared<Drops>());
    (*drops)->host = std::move(host);
    // The window deletes the state when it is destroyed or when the key is cleared, which also
    // makes the weak pointers expire.
    g_object_set_data_full(G_OBJECT(window), kDropsKey, drops,
                           [](gpointer p) { delete static_cast<DropsPtr*>(p); });
    // No defaults: the handlers below decide every step.
    gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
    g_signal_connect(window, "drag-motion", G_CALLBACK(onMotion), drops);
    g_signal_connect(window, "drag-leave", G_CALLBACK(onLeave), drops);
    g_signal_connect(window, "drag-drop", G_CALLBACK(onDrop), drops);
    g_signal_connect(window, "drag-data-received", G_CALLBACK(onDataReceived), drops);
}

// The handlers are disconnected while `drops` still exists, since they were connected with that
// pointer and clearing the key deletes it. A window that takes no drops is left alone.
void stopDrops(GtkWidget* window) {
    DropsPtr* drops = dropsOf(window);
    if (!drops) return;
    gtk_drag_dest_unset(window);
    g_signal_handlers_disconnect_by_data(window, drops);
    g_object_set_data(G_OBJECT(window), kDropsKey, nullptr);
}

}  // namespace vantarel::gtk
