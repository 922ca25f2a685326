// The tray item: a StatusNotifierItem while a watcher is on the session bus,
// a GtkStatusIcon on X11 when none shows up.
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gtk/shell/dbus_menu.h"
#include "platform/gtk/shell/fallback_icon.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/shell/icon_render.h"
#include "platform/gtk/shell/shell.h"
#include "platform/gtk/shell/sni_item.h"
#include "platform/gtk/shell/xembed_tray.h"

namespace vantarel::gtkshell {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// A watcher that does not answer this soon is taken as no tray.
constexpr int kWatcherAskMs = 2000;
constexpr const char* kMenuPath = "/MenuBar";
// How long a missing watcher may take to appear (a panel starting after the
// program at login) before the XEmbed icon is shown instead.
constexpr guint kWatcherGraceMs = 1500;
constexpr int kIconSizes[] = {22, 32, 48};

bool onX11() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display);
}

class TrayItem final : public platform::StatusItem {
public:
    TrayItem(platform::StatusItemClient& client, const std::string& appId, GDBusConnection* bus)
        : client_(client),
          fallback_([this] { client_.statusItemClicked(platform::StatusClick::Left); },
                    [this] { client_.statusItemClicked(platform::StatusClick::Right); }) {
        if (bus) {
            bus_ = GObjectPtr<GDBusConnection>::ref(bus);
            startNotifierItem(appId, bus);
        }
        // Without a bus there is nothing to wait for.
        if (!watchId_ && onX11()) fallback_.setVisible(true);
    }

    ~TrayItem() override {
        if (watchId_) g_bus_unwatch_name(watchId_);
    }

    void setTitle(const std::string& title) override {
        title_ = title;
        if (item_) item_->setToolTip(toolTip(), toolTipDescription_);
        // Drawing an emoji loads a colour font, tens of milliseconds at start:
        // done once the main loop is idle, after the window's page is on its way.
        if (!drawSource_)
            drawSource_.reset(g_idle_add_full(G_PRIORITY_LOW, &TrayItem::onDraw, this, nullptr));
    }

    void setToolTip(const std::string& title, const std::string& description) override {
        toolTipTitle_ = title;
        toolTipDescription_ = description;
        if (item_) item_->setToolTip(toolTip(), toolTipDescription_);
        fallback_.setToolTip(fallbackToolTip());
    }

    void popUpMenu(const std::vector<platform::MenuItem>& menu) override {
        if (fallback_.visible()) fallback_.popUp(menu);
        // A StatusNotifierItem host opens the exported menu itself; keep it
        // up to date with what the program asked for.
        else if (menu_) menu_->show(menu);
    }

    bool hasHost() override { return watcherHasHost() || xembedTrayPresent(); }

private:
    // A watcher alone draws nothing: a panel registers itself as its host.
    bool watcherHasHost() const {
        if (!bus_) return false;
        GVariant* reply = g_dbus_connection_call_sync(
            bus_.get(), kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kWatcherAskMs, nullptr, nullptr);
        if (!reply) return false;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        const bool registered =
            g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        return registered;
    }

    void startNotifierItem(const std::string& appId, GDBusConnection* bus) {
        item_ = std::make_unique<NotifierItem>(
            bus, appId, kMenuPath,
            NotifierItem::Handlers{
                [this] { client_.statusItemClicked(platform::StatusClick::Left); },
                [this] { client_.statusItemClicked(platform::StatusClick::Right); },
                [this](const std::string& token) { client_.statusItemActivationToken(token); }});
        if (!item_->ok()) {
            item_.reset();
            return;
        }
        menu_ = std::make_unique<ExportedMenu>(kMenuPath, [this] { return client_.statusItemMenu(); });
        watchId_ = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  &TrayItem::onWatcherAppeared,
                                                  &TrayItem::onWatcherVanished, this, nullptr);
    }

    std::string toolTip() const {
        if (!toolTipTitle_.empty()) return toolTipTitle_;
        return title_.empty() ? "Vantarel" : "Vantarel " + title_;
    }
    // A GtkStatusIcon's tooltip is one text.
    std::string fallbackToolTip() const {
        return toolTipDescription_.empty() ? toolTip() : toolTip() + "\n" + toolTipDescription_;
    }

    static gboolean onDraw(gpointer data) {
        auto* self = static_cast<TrayItem*>(data);
        self->drawSource_.forget();
        std::vector<IconImage> images;
        for (int size : kIconSizes) images.push_back(renderTitleIcon(self->title_, size));
        GObjectPtr<GdkPixbuf> pixbuf = pixbufFromIcon(images.back());
        self->fallback_.setIcon(pixbuf.get(), self->fallbackToolTip());
        if (self->item_) self->item_->setIcon(std::move(images));
        return G_SOURCE_REMOVE;
    }

    static void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<TrayItem*>(data);
        self->graceTimer_.reset();
        self->fallback_.setVisible(false);
        // A restarted watcher knows nothing of us: register every time.
        self->item_->registerWithWatcher(nullptr);
    }

    static void onWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<TrayItem*>(data);
        if (!onX11() || self->fallback_.visible() || self->graceTimer_) return;
        self->graceTimer_.reset(g_timeout_add(kWatcherGraceMs, &TrayItem::onGraceOver, self));
    }

    static gboolean onGraceOver(gpointer data) {
        auto* self = static_cast<TrayItem*>(data);
        self->graceTimer_.forget();
        self->fallback_.setVisible(true);
        return G_SOURCE_REMOVE;
    }

    platform::StatusItemClient& client_;
    GObjectPtr<GDBusConnection> bus_;
    std::string title_;
    std::string toolTipTitle_;
    std::string toolTipDescription_;
    std::unique_ptr<NotifierItem> item_;
    std::unique_ptr<ExportedMenu> menu_;
    FallbackIcon fallback_;
    guint watchId_ = 0;
    SourceId graceTimer_;
    SourceId drawSource_;
};

class TrayBar final : public platform::StatusBar {
public:
    explicit TrayBar(std::string appId) : appId_(std::move(appId)) {}

    std::unique_ptr<platform::StatusItem> createStatusItem(
        platform::StatusItemClient& client) override {
        GError* error = nullptr;
        GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
        if (!bus) {
            GErrorPtr owned(error);
            std::fprintf(stderr, "vantarel: no session bus (%s)\n", error->message);
            if (!onX11()) return nullptr;
        }
        return std::make_unique<TrayItem>(client, appId_, bus.get());
    }

private:
    std::string appId_;
};

}  // namespace

std::unique_ptr<platform::StatusBar> makeStatusBar(const std::string& appId) {
    return std::make_unique<TrayBar>(appId);
}

}  // namespace vantarel::gtkshell
