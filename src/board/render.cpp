#include <cstdint>

#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/json_form.h"

namespace vantarel {
namespace {

// The board page's own form of the library: the groups without their links
// (each with its linkCount), and the link lists a line each, in the groups'
// order. The page reads a group's line only when it needs those links, so a
// big library costs the first frame only the groups it shows. No line break
// can stand inside a line: JSON writes them escaped.
struct BoardForm {
    std::string groups;
    std::string linkLists;
};

std::optional<BoardForm> boardForm(const Library& groups) {
    BoardForm form;
    form.groups.push_back('[');
    for (const LinkGroup& group : groups) {
        if (form.groups.size() > 1) form.groups.push_back(',');
        JsonObjectWriter head(form.groups, JsonStyle::Script);
        writeGroupFields(head, group);
        head.integer("linkCount", static_cast<std::int64_t>(group.links.size()));
        if (!head.close()) return std::nullopt;
        if (!appendLinkList(form.linkLists, group.links, JsonStyle::Script)) return std::nullopt;
        form.linkLists.push_back('\n');
    }
    form.groups.push_back(']');
    return form;
}

}  // namespace

std::string AppDelegate::generateHTML() const { return boardPage(false).html; }

AppDelegate::BoardPage AppDelegate::boardPage(bool listsApart) const {
    // Read on every render: the template is not cached.
    auto text = readTemplate(platform_.resources, "main", "html");
    if (!text) return {missingTemplatePage("main.html"), ""};
    // "<" is written as \u003c so no library string can end the script
    // element or open a comment inside it.
    if (text->find("{{LINK_LISTS}}") != std::string::npos) {
        const auto form = boardForm(groups);
        if (!form) return {fillTemplate(*text, {{"{{GROUPS_JSON}}", "[]"}, {"{{LINK_LISTS}}", ""}}), ""};
        if (!listsApart)
            return {fillTemplate(*text, {{"{{GROUPS_JSON}}", form->groups},
                                         {"{{LINK_LISTS}}", form->linkLists}}),
                    ""};
        // One string literal: the page reads a group's line from it when it
        // needs those links, as it would from the page text.
        std::string script = "window.vantarelLinkLists=";
        script.reserve(form->linkLists.size() + form->linkLists.size() / 4 + 32);
        appendJsonString(script, form->linkLists, JsonStyle::Script);
        script.push_back(';');
        return {fillTemplate(*text, {{"{{GROUPS_JSON}}", form->groups}, {"{{LINK_LISTS}}", ""}}),
                std::move(script)};
    }
    const auto json = encodeLibrary(groups, JsonStyle::Script);
    static const std::string kEmptyLibrary = "[]";
    const std::string& libraryText = json ? *json : kEmptyLibrary;
    return {fillTemplate(*text, {{"{{GROUPS_JSON}}", libraryText}}), ""};
}

void AppDelegate::refreshWebView() {
    if (!webView) return;
    // Notices wait until the new page has run its script and posted.
    boardReady_ = false;
    BoardPage page = boardPage(true);
    webView->loadHTMLStringWithScript(page.html, page.startScript);
}

}  // namespace vantarel
