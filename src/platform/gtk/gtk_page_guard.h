#pragma once
#include <webkit2/webkit2.h>

namespace vantarel::gtk {

// The views show only the program's own pages: documents it gives as text,
// which WebKit shows at about:blank. Nothing else may load into them, and
// nothing but such a page may speak to the program.

// Loads nothing from outside the page, whatever the page itself declares;
// images come as data or from the program's own icon scheme.
inline constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src data: vantarel-icon:; base-uri 'none'; form-action 'none'";

// Refuses every navigation but the program's own loads, and every new
// window; `takesDrops` false: files and links dropped on the view are not
// taken at all (the board: a drop there does nothing yet).
void guardView(WebKitWebView* view, bool takesDrops);

// Whether `view` shows a page the program gave it, and has shown nothing
// else since: only then may a script message from it be taken.
bool showsOwnPage(WebKitWebView* view);

}  // namespace vantarel::gtk
