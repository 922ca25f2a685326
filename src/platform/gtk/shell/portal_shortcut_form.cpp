/*
 * Translates between the program's one shortcut and the GVariants of the GlobalShortcuts portal,
 * keeping no state. One function builds the shortcut list that is sent; the others unpack replies
 * and signals, where both the reply and the change signal end in the same search for our id.
 * Strings are copied into the results, so these outlive the variants they came from.
 */
#include "platform/gtk/shell/portal_shortcut_form.h"

#include "platform/gtk/glib_ptr.h"
#include "settings/chord.h"

namespace vantarel::gtkshell {

GVariant* portalShortcuts(const platform::Chord& chord) {
    const std::string trigger = portalTrigger(chord);
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description",
                          g_variant_new_string(kPortalShortcutDescription));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                          g_variant_new_string(trigger.c_str()));
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    // Adding `properties` by pointer ends that builder and takes its contents, so it needs no
    // clearing and must not be used afterwards.
    g_variant_builder_add(&shortcuts, "(sa{sv})", kPortalShortcutId, &properties);
    return g_variant_builder_end(&shortcuts);
}

std::optional<std::string> portalListedTrigger(GVariant* shortcuts) {
    // The type check comes before any unpacking, because the format string below must match the
    // child's type exactly.
    if (!shortcuts || !g_variant_is_of_type(shortcuts, G_VARIANT_TYPE("a(sa{sv})")))
        return std::nullopt;
    for (gsize i = 0; i < g_variant_n_children(shortcuts); ++i) {
        const gchar* id = nullptr;
        GVariant* properties = nullptr;
        g_variant_get_child(shortcuts, i, "(&s@a{sv})", &id, &properties);
        // `@a{sv}` hands out a new reference, released here on every pass; `&s` only borrows `id`
        // from the array.
        GVariantPtr owned(properties);
        if (std::string(id) != kPortalShortcutId) continue;
        const gchar* trigger = nullptr;
        if (g_variant_lookup(properties, "trigger_description", "&s", &trigger)) return trigger;
        return std::string();
    }
    return std::nullopt;
}

std::optional<std::string> portalBoundTrigger(GVariant* results) {
    if (!results) return std::nullopt;
    // A missing key or a value of another type gives null, which portalListedTrigger turns into
    // nothing.
    GVariantPtr shortcuts(
        g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    return portalListedTrigger(shortcuts.get());
}

std::optional<PortalActivation> portalActivation(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return std::nullopt;
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    guint64 timestamp = 0;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, &timestamp, &options);
    GVariantPtr owned(options);
    PortalActivation activation{session, id, ""};
    const gchar* token = nullptr;
    if (g_variant_lookup(options, "activation_token", "&s", &token))
        activation.activationToken = token;
    return activation;
}

std::optional<PortalShortcutsChanged> portalShortcutsChanged(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa(sa{sv}))"))) return std::nullopt;
    const gchar* session = nullptr;
    GVariant* shortcuts = nullptr;
    g_variant_get(parameters, "(&o@a(sa{sv}))", &session, &shortcuts);
    GVariantPtr owned(shortcuts);
    return PortalShortcutsChanged{session, portalListedTrigger(shortcuts)};
}

std::string portalSessionHandle(GVariant* results) {
    if (!results) return {};
    // No type is asked for, so that a string and an object path both get through to the check
    // below.
    GVariantPtr value(g_variant_lookup_value(results, "session_handle", nullptr));
    if (value && (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING) ||
                  g_variant_is_of_type(value.get(), G_VARIANT_TYPE_OBJECT_PATH)))
        return g_variant_get_string(value.get(), nullptr);
    return {};
}

}  // namespace vantarel::gtkshell
