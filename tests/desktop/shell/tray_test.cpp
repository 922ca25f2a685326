// The tray item as a panel sees it: registration with the watcher, the item's
// properties and methods, and the exported menu.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <map>
#include <string>
#include <vector>

#include "fake_watcher.h"
#include "main_loop.h"
#include "platform/gtk/shell/shell.h"

namespace {

using vantarel::platform::MenuItem;
using vantarel::platform::StatusClick;

// Puts a tray item on the session bus and examines it from outside, as a panel would, through the
// fake watcher's connection. The fixture starts the watcher first, then makes the bar and the
// item, and keeps the bus name the item registered; the helpers send their calls to that name.
// Clicks, tokens and menu actions come back through RecordingClient, whose vectors the tests
// compare. Two further tests begin without a watcher, one of them with a real XEmbed tray whose
// icon is found and clicked through X.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The program's side: records clicks and serves the five-entry menu.
class RecordingClient : public vantarel::platform::StatusItemClient {
public:
    void statusItemClicked(StatusClick click) override { clicks.push_back(click); }
    void statusItemActivationToken(const std::string& token) override { tokens.push_back(token); }
    // Builds the menu anew at each request, so the check mark shows launchAtLogin as it is at that
    // moment. The actions capture this client, so it must outlive the items it hands out.
    std::vector<MenuItem> statusItemMenu() override {
        ++menuRequests;
        std::vector<MenuItem> menu;
        menu.push_back({false, "Show Window", "", false, false, [this] { actions.push_back("show"); }});
        menu.push_back(MenuItem::makeSeparator());
        // The fourth value gives the entry a check box, and the fifth says whether it is ticked.
        menu.push_back({false, "Launch at Login", "", true, launchAtLogin, [this] {
                            actions.push_back("login");
                            launchAtLogin = !launchAtLogin;
                        }});
        menu.push_back(MenuItem::makeSeparator());
        menu.push_back({false, "Quit", "q", false, false, [this] { actions.push_back("quit"); }});
        return menu;
    }

    std::vector<StatusClick> clicks;
    std::vector<std::string> tokens;
    std::vector<std::string> actions;
    // Flipped by the "Launch at Login" action and read when the menu is next built.
    bool launchAtLogin = false;
    int menuRequests = 0;
};

// One menu entry decoded from GetLayout. A property the item did not send leaves its default here,
// so an empty toggleType means that the entry has no check box.
struct MenuEntry {
    int id = 0;
    std::string label;
    std::string type;
    std::string toggleType;
    int toggleState = -1;  // -1: not set
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Running before the item exists, so that the item finds a watcher at once and needs no
        // fallback icon.
        ASSERT_TRUE(watcher_.start());
        bar_ = vantarel::gtkshell::makeStatusBar("org.example.Vantarel");
        item_ = bar_->createStatusItem(client_);
        ASSERT_NE(item_, nullptr);
        // The emoji is what gets drawn as the icon. The Title property stays the program's name.
        item_->setTitle("🚀");
        ASSERT_TRUE(pumpUntil([&] { return !watcher_.registrations().empty(); }))
            << "the item never registered with the watcher";
        // The bus name the item chose for itself, which the helpers below use as the destination.
        service_ = watcher_.registrations().back();
    }
    void TearDown() override {
        item_.reset();
        bar_.reset();
        // The next test exports at the same paths: wait until this item's
        // name is gone from the bus, then let pending releases finish.
        EXPECT_TRUE(pumpUntil([&] {
            GVariant* reply = callAndWait(watcher_.connection(), "org.freedesktop.DBus",
                                          "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", g_variant_new("(s)", service_.c_str()));
            // Starts as TRUE so that a call without a reply counts as "still owned" and is tried
            // again.
            gboolean owned = TRUE;
            if (reply) {
                g_variant_get(reply, "(b)", &owned);
                g_variant_unref(reply);
            }
            return !owned;
        }));
        pumpFor(100);
    }

    // The caller owns the reply. A null one has already been recorded as a failure together with
    // the D-Bus error, so callers need only avoid using it.
    GVariant* call(const char* path, const char* interface, const char* method,
                   GVariant* parameters) {
        std::string error;
        GVariant* reply = callAndWait(watcher_.connection(), service_.c_str(), path, interface,
                                      method, parameters, &error);
        EXPECT_NE(reply, nullptr) << method << ": " << error;
        return reply;
    }

    // Returns the value itself, taken out of the (v) that Get answers with. The caller must
    // release it.
    GVariant* property(const char* name) {
        GVariant* reply = call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", kItemInterface, name));
        if (!reply) return nullptr;
        GVariant* value = nullptr;
        // This takes its own reference to the inner value, so the reply can be released straight
        // after.
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    // Gives a readable marker instead of null for a missing or mistyped property, so the caller's
    // comparison shows what went wrong. Object paths are accepted too, for the Menu property.
    std::string stringProperty(const char* name) {
        GVariant* value = property(name);
        if (!value) return "<missing>";
        std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                                   g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                               ? g_variant_get_string(value, nullptr)
                               : "<not a string>";
        g_variant_unref(value);
        return text;
    }

    // Asks for the layout and flattens the first level under the root into entries, in menu order.
    // It gives an empty list, with a failure recorded, when no answer came within ten seconds.
    std::vector<MenuEntry> layout() {
        const char* none[] = {nullptr};
        // The menu is put on the bus a moment after the item registers: a
        // loaded machine can ask before it is there.
        GVariant* reply = nullptr;
        // Uses callAndWait directly, since call() would record a failure at every early try. The
        // arguments ask for the root (0), all levels (-1) and an empty name list, which stands for
        // all properties. They are built anew each time because a D-Bus call takes over the
        // floating variant it is given.
        pumpUntil([&] {
            std::string error;
            reply = callAndWait(watcher_.connection(), service_.c_str(), "/MenuBar",
                                kMenuInterface, "GetLayout",
                                g_variant_new("(ii^as)", 0, -1, none), &error);
            return reply != nullptr;
        }, 10000);
        EXPECT_NE(reply, nullptr) << "GetLayout never answered";
        std::vector<MenuEntry> entries;
        if (!reply) return entries;
        guint revision = 0;
        GVariant* root = nullptr;
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &root);
        // The root is (id, properties, children), so index 2 holds the entries.
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            // The children are an array of variants, so each has to be unboxed before its tuple
            // can be read.
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            MenuEntry entry;
            GVariant* props = nullptr;
            // The null skips the entry's own children: this menu has no submenus.
            g_variant_get(child, "(i@a{sv}av)", &entry.id, &props, nullptr);
            // The "&s" lookups point into `props` without copying, so the text goes into the entry
            // before `props` is released.
            const gchar* text = nullptr;
            if (g_variant_lookup(props, "label", "&s", &text)) entry.label = text;
            if (g_variant_lookup(props, "type", "&s", &text)) entry.type = text;
            if (g_variant_lookup(props, "toggle-type", "&s", &text)) entry.toggleType = text;
            // Leaves the -1 in place when the property is missing.
            g_variant_lookup(props, "toggle-state", "i", &entry.toggleState);
            entries.push_back(entry);
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return entries;
    }

    // Sends the event a panel sends for a click. The id must come from layout(), as it need not
    // match the position. Tests wait for the action afterwards instead of relying on the reply.
    void clickMenuEntry(int id) {
        GVariant* reply = call("/MenuBar", kMenuInterface, "Event",
                               g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        if (reply) g_variant_unref(reply);
    }

    FakeWatcher watcher_;
    // Declared before bar_ and item_ and so destroyed after them, since the item calls into it.
    RecordingClient client_;
    std::unique_ptr<vantarel::platform::StatusBar> bar_;
    std::unique_ptr<vantarel::platform::StatusItem> item_;
    std::string service_;
};

TEST_F(TrayTest, RegistersUnderItsOwnNameWithTheItemsProperties) {
    // A prefix test: for process 1234 the name must begin with org.kde.StatusNotifierItem-1234-,
    // followed by a part that is left open.
    EXPECT_EQ(service_.rfind("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-", 0), 0u)
        << service_;
    EXPECT_EQ(stringProperty("Category"), "ApplicationStatus");
    EXPECT_EQ(stringProperty("Id"), "org.example.Vantarel");
    EXPECT_EQ(stringProperty("Title"), "Vantarel");
    EXPECT_EQ(stringProperty("Status"), "Active");
    EXPECT_EQ(stringProperty("Menu"), "/MenuBar");
    GVariant* isMenu = property("ItemIsMenu");
    ASSERT_NE(isMenu, nullptr);
    // False tells a panel that a left click is an activation and not just a way to open the menu.
    EXPECT_FALSE(g_variant_get_boolean(isMenu));
    g_variant_unref(isMenu);
}

TEST_F(TrayTest, IconPixmapsHoldTheDrawnRocket) {
    // The icon is drawn when the main loop is idle; a host reads it again on
    // NewIcon.
    GVariant* pixmaps = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // Releases the answer of the previous try. The last one is kept for the checks below, and
        // is released after the loop.
        if (pixmaps) g_variant_unref(pixmaps);
        pixmaps = property("IconPixmap");
        return pixmaps && g_variant_n_children(pixmaps) > 0;
    })) << "no icon was drawn";
    ASSERT_TRUE(g_variant_is_of_type(pixmaps, G_VARIANT_TYPE("a(iiay)")));
    std::map<int, int> sizes;
    for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
        gint32 width = 0, height = 0;
        GVariant* bytes = nullptr;
        g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
        gsize length = 0;
        // Points into `bytes`, which is therefore released only at the end of the round.
        const auto* argb = static_cast<const guint8*>(
            g_variant_get_fixed_array(bytes, &length, 1));
        // Four bytes per pixel and no row padding: 22 by 22 makes 1936 bytes.
        EXPECT_EQ(length, gsize(width) * height * 4);
        int opaque = 0, coloured = 0;
        for (gsize p = 0; p + 3 < length; p += 4) {
            // A, R, G, B in network byte order.
            if (argb[p] > 200) ++opaque;
            // Unequal channels mean that a pixel is not grey. A glyph from a monochrome font would
            // have none of these.
            if (argb[p] > 200 && (argb[p + 1] != argb[p + 2] || argb[p + 2] != argb[p + 3]))
                ++coloured;
        }
        sizes[width] = height;
        // More than a tenth of the area: at 22 by 22 that is at least 49 of 484 pixels.
        EXPECT_GT(opaque, width * height / 10) << "too little drawn at " << width;
        EXPECT_LT(opaque, width * height) << "no transparent background at " << width;
        EXPECT_GT(coloured, 0) << "drawn without the colour emoji font at " << width;
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
    // Keyed by width, so the order in which the item lists its pixmaps does not matter, but a
    // missing or extra width does.
    EXPECT_EQ(sizes, (std::map<int, int>{{22, 22}, {32, 32}, {48, 48}}));
}

TEST_F(TrayTest, ActivateIsALeftClickAndContextMenuARightClick) {
    struct Case {
        const char* method;
        StatusClick click;
    } cases[] = {{"Activate", StatusClick::Left},
                 {"SecondaryActivate", StatusClick::Left},
                 {"ContextMenu", StatusClick::Right}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared so that each method is judged by its own click alone.
        client_.clicks.clear();
        GVariant* reply = call("/StatusNotifierItem", kItemInterface, c.method,
                               g_variant_new("(ii)", 10, 20));
        if (reply) g_variant_unref(reply);
        // Read without pumping first: the click must have been recorded by the time the reply is
        // here.
        EXPECT_EQ(client_.clicks, std::vector<StatusClick>{c.click});
    }
}

TEST_F(TrayTest, TheHostsFocusTokenIsTakenBeforeTheActivation) {
    // A host hands the token over first, then activates; an empty one is none.
    for (const char* token : {"token-of-the-click", ""}) {
        GVariant* reply = call("/StatusNotifierItem", kItemInterface, "ProvideXdgActivationToken",
                               g_variant_new("(s)", token));
        ASSERT_TRUE(reply) << "answered, not UnknownMethod";
        g_variant_unref(reply);
    }
    // Two calls but one token: the empty one must not reach the client.
    EXPECT_EQ(client_.tokens, std::vector<std::string>{"token-of-the-click"});
    EXPECT_TRUE(client_.clicks.empty()) << "a token alone is no click";
}

TEST_F(TrayTest, TheMenuShowsTheFiveEntriesAndRunsTheirActions) {
    auto entries = layout();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].label, "Show Window");
    EXPECT_EQ(entries[1].type, "separator");
    EXPECT_EQ(entries[2].label, "Launch at Login");
    EXPECT_EQ(entries[2].toggleType, "checkmark");
    EXPECT_EQ(entries[2].toggleState, 0) << "an empty check box while off";
    EXPECT_EQ(entries[0].toggleType, "") << "plain entries have no check box";
    EXPECT_EQ(entries[3].type, "separator");
    EXPECT_EQ(entries[4].label, "Quit");

    clickMenuEntry(entries[2].id);
    ASSERT_TRUE(pumpUntil([&] { return !client_.actions.empty(); }));
    EXPECT_EQ(client_.actions, std::vector<std::string>{"login"});

    // The host asks before showing the menu again; the check mark follows.
    GVariant* reply = call("/MenuBar", kMenuInterface, "AboutToShow", g_variant_new("(i)", 0));
    if (reply) g_variant_unref(reply);
    // Read again for the new state, and the clicks below use the ids of this newer layout.
    entries = layout();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].toggleType, "checkmark");
    EXPECT_EQ(entries[2].toggleState, 1);

    clickMenuEntry(entries[0].id);
    clickMenuEntry(entries[4].id);
    // Three, because the "login" from the first click is still in the list.
    ASSERT_TRUE(pumpUntil([&] { return client_.actions.size() == 3; }));
    EXPECT_EQ(client_.actions, (std::vector<std::string>{"login", "show", "quit"}));
}

TEST_F(TrayTest, APopUpOnRightClickRefreshesTheExportedMenu) {
    // Set directly and not through a menu click, so the item can learn of it only from the menu
    // passed to popUpMenu.
    client_.launchAtLogin = true;
    item_->popUpMenu(client_.statusItemMenu());
    auto entries = layout();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].toggleState, 1);
}

TEST_F(TrayTest, ARestartedWatcherGetsTheItemAgain) {
    ASSERT_TRUE(watcher_.stop());
    ASSERT_TRUE(watcher_.start());
    // The list keeps the registration from before the restart, so the new one is the second.
    ASSERT_TRUE(pumpUntil([&] { return watcher_.registrations().size() == 2; }))
        << "not registered again after the watcher came back";
    EXPECT_EQ(watcher_.registrations()[1], service_);
}

// No watcher at first: the item waits, and registers when one appears late.
TEST(TrayWithoutWatcher, RegistersWhenAWatcherAppearsLater) {
    // Declared before the bar and the item, so it outlives them both.
    RecordingClient client;
    auto bar = vantarel::gtkshell::makeStatusBar("org.example.Vantarel");
    auto item = bar->createStatusItem(client);
    ASSERT_NE(item, nullptr);
    item->setTitle("🚀");
    pumpFor(2000);  // past the grace period: the XEmbed icon is up meanwhile
    FakeWatcher watcher;
    ASSERT_TRUE(watcher.start());
    EXPECT_TRUE(pumpUntil([&] { return watcher.registrations().size() == 1; }));
    // Dropped while the watcher is still there, with a moment afterwards for the releases to go
    // out.
    item.reset();
    pumpFor(50);
}

// The XEmbed icon's window, when one is mapped: a window named "Vantarel"
// of this process (GtkStatusIcon's plug), found from the root down.
Window findMappedIconIn(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool ours = std::string(name) == "Vantarel";
        // The name was allocated by Xlib. It is freed after the comparison, whether it matched or
        // not.
        XFree(name);
        XWindowAttributes attributes;
        // IsViewable means that the window and all its ancestors are mapped. A window with our
        // name that is not viewable is passed over, but its children are still searched.
        if (ours && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Fails when the window has gone in the meantime, which counts as "not found here".
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    // Goes depth first and stops at the first match.
    for (unsigned i = 0; i < count && !found; ++i) found = findMappedIconIn(display, children[i]);
    if (children) XFree(children);
    return found;
}

// Windows come and go while the tree is walked (menus, tooltips, the icon
// itself): asking about one already gone is no failure of the program's.
Window findMappedIcon(Display* display, Window root) {
    GdkDisplay* gdk = gdk_display_get_default();
    // Without the trap GDK would end the program on an X error, such as BadWindow for a window
    // that has just closed.
    gdk_x11_display_error_trap_push(gdk);
    const Window found = findMappedIconIn(display, root);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return found;
}

// Whether a GtkMenu of this process is on screen (it takes the keyboard
// when it maps).
bool aMenuIsMapped() {
    GList* toplevels = gtk_window_list_toplevels();
    bool mapped = false;
    for (GList* at = toplevels; at; at = at->next) {
        // GTK puts a popped-up menu inside a toplevel window of its own, so the menu is that
        // window's child.
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(at->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(at->data)))
            mapped = true;
    }
    // Frees the list only: the windows in it still belong to GTK.
    g_list_free(toplevels);
    return mapped;
}

// A client that, like the program, pops the menu up on a right click.
class PopUpClient : public RecordingClient {
public:
    void statusItemClicked(StatusClick click) override {
        RecordingClient::statusItemClicked(click);
        // The test sets `item` only after the item has been created. Until then a right click is
        // just recorded.
        if (click == StatusClick::Right && item) item->popUpMenu(statusItemMenu());
    }
    vantarel::platform::StatusItem* item = nullptr;
};

// Splits the command line itself, with no shell in between, and waits for the program to end. A
// failed ASSERT returns from here only, not from the test.
void run(const std::string& command) {
    gint status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << command;
}

// Without a watcher, on a desktop with only an XEmbed tray (trayer here), the
// GtkStatusIcon shows the rocket and takes clicks; a watcher appearing later
// takes over.
TEST(TrayFallback, AnXEmbedTrayShowsTheIconUntilAWatcherAppears) {
    gchar* trayer = g_find_program_in_path("trayer");
    if (!trayer) GTEST_SKIP() << "trayer is not installed";
    const char* argv[] = {trayer, "--edge", "top", "--align", "right", "--widthtype", "request",
                          "--height", "32", "--transparent", "false", nullptr};
    GPid pid = 0;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would not leave the child for the waitpid at the end.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                              G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
    // Freed only now, because argv[0] pointed to it during the spawn.
    g_free(trayer);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    // The owner of this selection is the tray for screen 0, so having an owner means that trayer
    // is ready to take icons.
    EXPECT_TRUE(pumpUntil([&] { return XGetSelectionOwner(display, selection) != 0; }));

    PopUpClient client;
    auto bar = vantarel::gtkshell::makeStatusBar("org.example.Vantarel");
    auto item = bar->createStatusItem(client);
    ASSERT_NE(item, nullptr);
    client.item = item.get();
    item->setTitle("🚀");
    Window icon = 0;
    // The lambda stores the window it finds and tests it in one step. It gets longer than usual
    // because the icon comes up only after the grace period for a watcher.
    EXPECT_TRUE(pumpUntil([&] { return (icon = findMappedIcon(display, DefaultRootWindow(display))); },
                          5000))
        << "no icon in the XEmbed tray";
    if (icon) {
        // The coordinates count from the icon window's corner, so it does not matter where trayer
        // placed it.
        const std::string at = "xdotool mousemove --window " + std::to_string(icon) + " 8 8 ";
        run(at + "click 1");
        EXPECT_TRUE(pumpUntil([&] { return client.clicks.size() == 1; }));
        // The right click pops the menu up; the keyboard picks its third
        // entry (separators are skipped).
        run(at + "click 3");
        EXPECT_TRUE(pumpUntil([&] { return client.clicks.size() == 2; }));
        // Keys sent before the menu is up and holds the keyboard would go elsewhere.
        EXPECT_TRUE(pumpUntil(aMenuIsMapped)) << "the menu did not show";
        pumpFor(50);  // let the map requests reach the server
        // The first Down selects "Show Window", the second skips the separator and lands on
        // "Launch at Login", and Return runs it, hence "login" below.
        run("xdotool key Down Down Return");
        EXPECT_TRUE(pumpUntil([&] { return !client.actions.empty(); }));
        EXPECT_EQ(client.clicks, (std::vector<StatusClick>{StatusClick::Left, StatusClick::Right}));
        EXPECT_EQ(client.actions, std::vector<std::string>{"login"});
    }

    FakeWatcher watcher;
    ASSERT_TRUE(watcher.start());
    EXPECT_TRUE(pumpUntil([&] { return watcher.registrations().size() == 1; }));
    // The search gives 0 once no mapped window with our name is left.
    EXPECT_TRUE(pumpUntil([&] { return !findMappedIcon(display, DefaultRootWindow(display)); }))
        << "the XEmbed icon stayed after a watcher appeared";

    item.reset();
    kill(pid, SIGTERM);
    // Reaps the child, so trayer has really ended before the test returns.
    waitpid(pid, nullptr, 0);
    pumpFor(50);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Comes after gtest has removed its own flags from argv, and before any test asks GDK for its
    // display.
    gtk_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
