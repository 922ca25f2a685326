#include "platform/gtk/gtk_page_guard.h"

#include <iostream>
#include <string>

namespace vantarel::gtk {

namespace {

// Where WebKit shows a document given as text with no base address.
constexpr const char* kOwnPage = "about:blank";
// Set on a view once it has shown anything but one of our documents; cleared
// when one of ours is shown again.
constexpr const char* kForeignKey = "vantarel-foreign-page";

bool isOwnPage(const char* uri) { return g_strcmp0(uri, kOwnPage) == 0; }

// Told on the console only: nothing the user did asked for it.
void tellRefused(const char* what, const char* uri) {
    std::string shown = uri ? uri : "";
    if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
    std::cerr << "Refused " << what << " " << shown << std::endl;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The program's loads come as "other"; a link followed, a form sent, a
    // reload or a step back is never one of them, whatever its address.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER &&
        isOwnPage(uri)) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Any other address set, dropped or opened, and every new window.
    tellRefused(type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? "to open a window for"
                                                                      : "to go to",
                uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The address changes as a load starts and as it commits: anything but ours
// marks the view until one of our documents commits.
void onUriChanged(WebKitWebView* view, GParamSpec*, gpointer) {
    if (!isOwnPage(webkit_web_view_get_uri(view)))
        g_object_set_data(G_OBJECT(view), kForeignKey, GINT_TO_POINTER(1));
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_COMMITTED && isOwnPage(webkit_web_view_get_uri(view)))
        g_object_set_data(G_OBJECT(view), kForeignKey, nullptr);
}

}  // namespace

void guardView(WebKitWebView* view, bool takesDrops) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
    g_signal_connect(view, "notify::uri", G_CALLBACK(onUriChanged), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    // No longer a drop target: a dragged file or link is refused at the
    // pointer, before WebKit could open it.
    if (!takesDrops) gtk_drag_dest_unset(GTK_WIDGET(view));
}

bool showsOwnPage(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (isOwnPage(uri) && !g_object_get_data(G_OBJECT(view), kForeignKey)) return true;
    tellRefused("a message from", uri);
    return false;
}

}  // namespace vantarel::gtk
