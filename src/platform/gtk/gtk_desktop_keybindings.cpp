/*
 * Reads, writes and removes a desktop's custom shortcuts, and reads the accelerators its own keys
 * hold. A Store describes where one GSettings desktop keeps them, and the helpers turn it into
 * paths, lists and accelerators; Plasma is handed whole to KGlobalAccelShortcuts. Nothing is kept
 * between calls, so each one looks at the settings as they are now. A shortcut is known by its
 * settings path, which read gives as its id and write and remove take back. Where a desktop has a
 * list, write fills the shortcut before listing it, and remove unlists it before clearing it.
 */
#include "platform/gtk/gtk_desktop_keybindings.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_kglobalaccel.h"

namespace vantarel::gtk {
namespace {

using platform::KeybindingDesktop;

// Where one desktop keeps its custom shortcuts.
struct Store {
    // Null here sends customPaths to probe names under the folder, and makes write and remove
    // leave out their list step.
    const char* listSchema;  // the list of those in use; null where the folder is the list
    const char* listKey;
    bool listHoldsPaths;     // GNOME lists whole paths, Cinnamon only their last part
    const char* entrySchema; // relocatable, one per shortcut
    // Ends with a slash: paths are made by appending a name and another slash, and listedAs cuts
    // off exactly this many characters.
    const char* folder;      // under which each shortcut has its path
    const char* commandKey;
    std::vector<const char*> fixedSchemas;  // the desktop's own keys, where installed
};

// The schema that holds the list is also the first of the fixed ones, so read has to pass over the
// list key when it goes through them.
const Store kGnome{"org.gnome.settings-daemon.plugins.media-keys",
                   "custom-keybindings",
                   true,
                   "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
                   "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/",
                   "command",
                   {"org.gnome.settings-daemon.plugins.media-keys", "org.gnome.desktop.wm.keybindings",
                    "org.gnome.shell.keybindings", "org.gnome.mutter.keybindings",
                    "org.gnome.mutter.wayland.keybindings"}};
// Its list holds bare names such as "custom0", which pathOf and listedAs turn into whole paths and
// back.
const Store kCinnamon{"org.cinnamon.desktop.keybindings",
                      "custom-list",
                      false,
                      "org.cinnamon.desktop.keybindings.custom-keybinding",
                      "/org/cinnamon/desktop/keybindings/custom-keybindings/",
                      "command",
                      {"org.cinnamon.desktop.keybindings.media-keys",
                       "org.cinnamon.desktop.keybindings.wm"}};
// MATE's shortcuts are the folders under its path, which GSettings cannot
// list: the names its own dialog gives (custom0, custom1...) are looked at.
const Store kMate{nullptr,
                  nullptr,
                  false,
                  "org.mate.control-center.keybinding",
                  "/org/mate/desktop/keybindings/",
                  "action",
                  {"org.mate.Marco.global-keybindings", "org.mate.Marco.window-keybindings",
                   "org.mate.SettingsDaemon.plugins.media-keys"}};
// The names custom0 to custom99 are tried; a shortcut under a higher number is not seen.
constexpr int kMateNamesLooked = 100;
constexpr const char* kOurName = "vantarel";

// Null for Plasma and Other, so a result has to be checked before it is used.
const Store* storeOf(KeybindingDesktop desktop) {
    switch (desktop) {
        case KeybindingDesktop::Gnome:
        case KeybindingDesktop::Budgie: return &kGnome;
        case KeybindingDesktop::Cinnamon: return &kCinnamon;
        case KeybindingDesktop::Mate: return &kMate;
        case KeybindingDesktop::Plasma:  // kglobalaccel's, not GSettings
        case KeybindingDesktop::Other: break;
    }
    return nullptr;
}

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaUnref>;

// Nothing, never a crash, where the schema is not installed.
SchemaPtr lookUp(const char* id) {
    // GLib ends the process when settings are made for a schema that is not installed, so the
    // lookup comes first. The default source can itself be null, when the system has no compiled
    // schemas at all; TRUE searches the parent sources too.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source || !id) return nullptr;
    return SchemaPtr(g_settings_schema_source_lookup(source, id, TRUE));
}

// The path is for relocatable schemas, such as those of single shortcuts, and must begin and end
// with a slash. A schema with a fixed path of its own gets null instead.
GObjectPtr<GSettings> settingsFor(GSettingsSchema* schema, const std::string& path = {}) {
    return GObjectPtr<GSettings>(
        g_settings_new_full(schema, nullptr, path.empty() ? nullptr : path.c_str()));
}

// The key must hold a list of strings, since GLib treats a getter of the wrong type as a
// programming error.
std::vector<std::string> strings(GSettings* settings, const char* key) {
    GStrvPtr values(g_settings_get_strv(settings, key));
    std::vector<std::string> out;
    for (gchar** v = values.get(); v && *v; ++v) out.emplace_back(*v);
    return out;
}

// The array only borrows the characters of `values` and ends with the null GLib looks for. False
// means the key cannot be written, as when it is locked.
bool setStrings(GSettings* settings, const char* key, const std::vector<std::string>& values) {
    std::vector<const gchar*> strv;
    for (const auto& v : values) strv.push_back(v.c_str());
    strv.push_back(nullptr);
    return g_settings_set_strv(settings, key, strv.data());
}

// Accelerators held by one key of the desktop's own, whether one or a list.
std::vector<std::string> accelerators(GSettings* settings, GSettingsSchema* schema,
                                      const char* key) {
    // The type is asked before the value because read passes in whatever keys a schema has. A
    // switch or a number gives an empty list and so adds no accelerator.
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const GVariantType* type = g_settings_schema_key_get_value_type(schemaKey);
    std::vector<std::string> out;
    if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING))
        out.push_back(takeString(g_settings_get_string(settings, key)));
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY))
        out = strings(settings, key);
    g_settings_schema_key_unref(schemaKey);
    return out;
}

// Cinnamon keeps a list of accelerators per shortcut, the others one: as the
// installed schema has it.
bool setAccelerators(GSettings* settings, GSettingsSchema* schema, const char* key,
                     const std::vector<std::string>& values) {
    // For a key that holds one string, only the first value is stored: given "<Super>v" and
    // "<Super>b", "<Super>b" is dropped. No values at all become an empty string there, and an
    // empty list in a key that holds a list.
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key);
    const bool list = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey),
                                           G_VARIANT_TYPE_STRING_ARRAY);
    g_settings_schema_key_unref(schemaKey);
    if (list) return setStrings(settings, key, values);
    return g_settings_set_string(settings, key, values.empty() ? "" : values.front().c_str());
}

// With Cinnamon's store, "custom0" becomes
// "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/"; with GNOME's, the listed text
// is the path already.
std::string pathOf(const Store& store, const std::string& listed) {
    return store.listHoldsPaths ? listed : store.folder + listed + "/";
}

// The inverse of pathOf. Where names are listed, the path must lie under the store's folder, as
// its start is cut by length without being compared.
std::string listedAs(const Store& store, const std::string& path) {
    if (store.listHoldsPaths) return path;
    std::string name = path.substr(std::string(store.folder).size());
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

// The paths of the shortcuts there now (MATE's: those that hold something).
std::vector<std::string> customPaths(const Store& store, GSettingsSchema* entry) {
    std::vector<std::string> paths;
    if (store.listSchema) {
        SchemaPtr list = lookUp(store.listSchema);
        auto settings = settingsFor(list.get());
        for (const auto& listed : strings(settings.get(), store.listKey))
            paths.push_back(pathOf(store, listed));
        return paths;
    }
    std::vector<std::string> names{kOurName};
    for (int i = 0; i < kMateNamesLooked; ++i) names.push_back("custom" + std::to_string(i));
    for (const auto& name : names) {
        const std::string path = store.folder + name + "/";
        auto settings = settingsFor(entry, path);
        // The user value is null for a key that was never set, where an ordinary read would give
        // the schema's default and make every probed name look taken. A command or a binding is
        // enough; a name alone does not count.
        GVariantPtr command(g_settings_get_user_value(settings.get(), store.commandKey));
        GVariantPtr binding(g_settings_get_user_value(settings.get(), "binding"));
        if (command || binding) paths.push_back(path);
    }
    return paths;
}

}  // namespace

// Both the schema of a single shortcut and, where there is one, the schema of the list have to be
// installed.
bool GtkDesktopKeybindings::hasStore(KeybindingDesktop desktop) {
    if (desktop == KeybindingDesktop::Plasma) return KGlobalAccelShortcuts().available();
    const Store* store = storeOf(desktop);
    return store && lookUp(store->entrySchema) && (!store->listSchema || lookUp(store->listSchema));
}

// Nothing means the desktop has no store here, which differs from a result with empty lists: a
// store without shortcuts.
std::optional<platform::DesktopBindings> GtkDesktopKeybindings::read(KeybindingDesktop desktop) {
    if (desktop == KeybindingDesktop::Plasma) return KGlobalAccelShortcuts().read();
    // This also covers the dereference below, because hasStore is false whenever storeOf gives
    // null.
    if (!hasStore(desktop)) return std::nullopt;
    const Store& store = *storeOf(desktop);
    SchemaPtr entry = lookUp(store.entrySchema);
    platform::DesktopBindings bindings;
    for (const auto& path : customPaths(store, entry.get())) {
        auto settings = settingsFor(entry.get(), path);
        platform::CustomKeybinding custom;
        custom.id = path;
        custom.name = takeString(g_settings_get_string(settings.get(), "name"));
        custom.command = takeString(g_settings_get_string(settings.get(), store.commandKey));
        // One accelerator or several, depending on the type the installed schema gives the key.
        custom.bindings = accelerators(settings.get(), entry.get(), "binding");
        bindings.custom.push_back(std::move(custom));
    }
    // These schemas differ between installations, so one that is missing is passed over and the
    // rest still count.
    for (const char* id : store.fixedSchemas) {
        SchemaPtr schema = lookUp(id);
        if (!schema) continue;
        auto settings = settingsFor(schema.get());
        GStrvPtr keys(g_settings_schema_list_keys(schema.get()));
        for (gchar** key = keys.get(); key && *key; ++key) {
            // The list of custom shortcuts is a list of strings too, so without this its paths
            // would be reported as accelerators.
            if (store.listKey && std::string(*key) == store.listKey) continue;
            // A key with two accelerators gives two entries, both labelled with the schema's id, a
            // space and the key.
            for (auto& accelerator : accelerators(settings.get(), schema.get(), *key))
                bindings.fixed.push_back({accelerator, std::string(id) + " " + *key});
        }
    }
    return bindings;
}

// An empty id makes a new shortcut; any other is the path to write over. The outcome holds the
// path and no message on success, or no path and a message on failure.
platform::DesktopKeybindings::WriteOutcome GtkDesktopKeybindings::write(
    KeybindingDesktop desktop, const platform::CustomKeybinding& binding) {
    if (desktop == KeybindingDesktop::Plasma) return KGlobalAccelShortcuts().write(binding);
    const Store* store = storeOf(desktop);
    SchemaPtr entry = store ? lookUp(store->entrySchema) : nullptr;
    if (!entry) return {"", "This desktop’s keyboard settings are not installed."};
    const auto existing = customPaths(*store, entry.get());
    // For a new shortcut the empty path forces a first pass, which tries "vantarel/" under the
    // folder. If that is taken, n becomes 1 and "vantarel1/" is tried, then "vantarel2/", until
    // one is not among the existing paths.
    std::string path = binding.id;
    if (path.empty()) {
        // A name of our own that no shortcut there has yet.
        for (int n = 0; path.empty() || std::count(existing.begin(), existing.end(), path); ++n)
            path = store->folder + std::string(kOurName) + (n ? std::to_string(n) : "") + "/";
    }
    auto settings = settingsFor(entry.get(), path);
    // The chain stops at the first refused value, and the path is then not added to the list.
    bool ok = g_settings_set_string(settings.get(), "name", binding.name.c_str()) &&
              g_settings_set_string(settings.get(), store->commandKey, binding.command.c_str()) &&
              setAccelerators(settings.get(), entry.get(), "binding", binding.bindings);
    // Listed once the shortcut is whole, so the desktop never binds half of one.
    if (ok && store->listSchema &&
        std::find(existing.begin(), existing.end(), path) == existing.end()) {
        // The list is read again and added to, so the other shortcuts in it stay. One that was
        // already listed does not get here, which keeps its path from appearing twice.
        SchemaPtr list = lookUp(store->listSchema);
        auto listSettings = settingsFor(list.get());
        auto listed = strings(listSettings.get(), store->listKey);
        listed.push_back(listedAs(*store, path));
        ok = setStrings(listSettings.get(), store->listKey, listed);
    }
    // GSettings writes in the background; this waits until the changes made so far have been
    // handed to the backend.
    g_settings_sync();
    if (!ok) return {"", "The desktop’s settings refused the change (they may be locked)."};
    return {path, ""};
}

// Gives an empty string on success and a message for the user otherwise.
std::string GtkDesktopKeybindings::remove(KeybindingDesktop desktop, const std::string& id) {
    if (desktop == KeybindingDesktop::Plasma) return KGlobalAccelShortcuts().remove(id);
    const Store* store = storeOf(desktop);
    SchemaPtr entry = store ? lookUp(store->entrySchema) : nullptr;
    if (!entry) return "This desktop’s keyboard settings are not installed.";
    bool ok = true;
    if (store->listSchema) {
        SchemaPtr list = lookUp(store->listSchema);
        auto listSettings = settingsFor(list.get());
        auto listed = strings(listSettings.get(), store->listKey);
        const std::string ours = listedAs(*store, id);
        // Takes out every copy of the entry; an id that is not listed leaves the list as it was.
        listed.erase(std::remove(listed.begin(), listed.end(), ours), listed.end());
        ok = setStrings(listSettings.get(), store->listKey, listed);
    }
    // If the list could not be changed, the shortcut is left whole, so the desktop does not list
    // an emptied one. Where there is no list, `ok` is still true and the reset alone removes the
    // shortcut, as customPaths then finds no user value.
    if (ok) {
        auto settings = settingsFor(entry.get(), id);
        GStrvPtr keys(g_settings_schema_list_keys(entry.get()));
        for (gchar** key = keys.get(); key && *key; ++key) g_settings_reset(settings.get(), *key);
    }
    g_settings_sync();
    return ok ? std::string() : "The desktop’s settings refused the change (they may be locked).";
}

}  // namespace vantarel::gtk
