#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantarel::gtk {

// A dialog page carries the values it shows in one data element
// (<script type="application/json" id="dialog-data">) and in the elements
// the program fills, each marked `data-fill="name">` at the end of its
// opening tag (the title, the edit buttons); the rest, its skeleton, is the
// same for every dialog of its kind. Such a page defines
// fillDialog(text, parts), which shows other values in place of the ones
// shown and puts each part's markup into the elements of that name,
// dialogShown(), for what waits for the window's first paint, and
// parkDialog(), which hides it while no dialog shows it. Loading a new
// document per dialog grew the shared web process by about 150 KiB a time,
// and a view made and destroyed per dialog left about 17 KiB in our heap.
struct DialogPage {
    std::string skeleton;  // the page with its data element and filled elements emptied
    std::string values;    // the data element's text
    // Each filled element's name and markup, in page order, a name once.
    std::vector<std::pair<std::string, std::string>> parts;
};
// Nothing when the page has no data element, or more than one, or a filled
// element without its end tag, or two of one name that differ.
std::optional<DialogPage> splitDialogPage(const std::string& html);

// `fillDialog("<values>", {"<name>": "<markup>", …})`: the values and each
// part as script string literals, so they reach the page exactly as the
// data element and the filled elements would give them.
std::string fillScript(const DialogPage& page);
inline constexpr const char* kShownScript = "dialogShown()";
inline constexpr const char* kParkScript = "parkDialog()";

// Views holding a parked dialog page, at most one per skeleton and handler
// name, kept for the life of the process.
// The kept view for `skeleton`, if any; our reference passes to the caller.
WebKitWebView* takeKeptView(const std::string& handlerName, const std::string& skeleton);
// Keeps `view` (our reference passes) unless one is kept for the same page
// already; false leaves the reference with the caller.
bool keepView(WebKitWebView* view, const std::string& handlerName, const std::string& skeleton);
// Lets go of every kept view (a program at rest: the next dialog loads its page).
void discardKeptViews();
// Lets go of a view made with a script message handler registered as
// `handlerName`, taken out of any window or not.
void discardView(WebKitWebView* view, const std::string& handlerName);

}  // namespace vantarel::gtk
