// Links added from the find box: an installed application, or the typed
// address or path, put in the group the page chose.
#include "app/app_delegate.h"

namespace vantarel {
namespace {

std::string curly(const std::string& text) { return "\u201C" + text + "\u201D"; }

// What the user typed, short enough for a notice.
std::string shownTyped(const std::string& text) {
    // Counted in bytes, not characters.
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) return text;
    // If a three-byte character starts at byte 79, the cut moves from 80 back to 79 and leaves it
    // out whole.
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return text.substr(0, cut) + "\u2026";
}

Notice nothingAdded(const std::string& why) { return {Notice::Kind::Info, "Nothing was added", why}; }

}  // namespace

// False means the group is not there and nothing was changed or told, so the caller must give the
// notice; on success the commit carries it.
bool AppDelegate::addLinkToGroup(QuickLink link, const std::string& groupId) {
    if (!findGroup(std::as_const(groups), groupId)) return false;
    // Copied before the edit, and only once the group is known to exist.
    Library before = groups;
    LinkGroup* group = findGroup(groups, groupId);
    const std::string title = link.title;
    // The id and title must be read before push_back moves the link away.
    boardFocus = {link.id, group->id};
    group->links.push_back(std::move(link));
    commitChange(std::move(before), Redraw::Yes,
                 Notice{Notice::Kind::Info, "Added " + curly(title) + " to " + curly(group->title), ""});
    return true;
}

void AppDelegate::addApp(const std::string& appId, const std::string& groupId) {
    // A list of applications not there yet is treated like an unknown id.
    const InstalledApp* app = applications_ ? findApplication(*applications_, appId) : nullptr;
    if (!app) {
        tellUser(nothingAdded("No installed application has the id " + curly(shownTyped(appId)) +
                              "; it may have been removed."));
        return;
    }
    if (!addLinkToGroup(appLink(*app), groupId))
        tellUser(nothingAdded("The group was removed from the board meanwhile."));
}

void AppDelegate::addTyped(const std::string& text, const std::string& groupId) {
    auto link = typedLink(text);
    if (!link) {
        tellUser(nothingAdded(curly(shownTyped(text)) +
                              " is neither a web address (such as example.com or https://…) nor a path "
                              "(starting with / or ~)."));
        return;
    }
    // The text did make a link by this point, so a false result can only mean the group is
    // missing.
    if (!addLinkToGroup(std::move(*link), groupId))
        tellUser(nothingAdded("The group was removed from the board meanwhile."));
}

}  // namespace vantarel
