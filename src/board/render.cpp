#include <cstdint>
#include <string_view>
#include <vector>

#include "app/app_delegate.h"
#include "board/template_fill.h"
#include "library/colours.h"
#include "library/json_form.h"

namespace vantarel {
namespace {

// The board page's own form of the library: the groups without their links
// (each with its linkCount), and the link lists a line each, in the groups'
// order. The page reads a group's line only when it needs those links, so a
// big library costs the first frame only the groups it shows. A line is an
// array of links, each an array [id, title, icon, color, actionType, payload]:
// member names were a quarter of a big library's text. No line break can
// stand inside a line: JSON writes them escaped. The lists are plain ASCII,
// so the web process keeps them, and the strings read from them, at one byte
// a character.
struct BoardForm {
    std::string groups;
    std::string linkLists;
};

bool appendLinkLine(std::string& out, const SharedLinks& links, JsonStyle style) {
    out.push_back('[');
    bool first = true;
    for (const QuickLink& link : links) {
        out.append(std::exchange(first, false) ? "[" : ",[");
        const std::string& color = shownColour(link.color, kDefaultLinkColour);
        for (const std::string* field :
             {&link.id, &link.title, &link.icon, &color, &link.actionType, &link.payload}) {
            if (field != &link.id) out.push_back(',');
            if (!appendJsonString(out, *field, style)) return false;
        }
        out.push_back(']');
    }
    out.push_back(']');
    return true;
}

// `quoted`: the lists as the inside of a single-quoted script literal.
std::optional<BoardForm> boardForm(const Library& groups, bool quoted) {
    BoardForm form;
    form.groups.push_back('[');
    const JsonStyle style = quoted ? JsonStyle::QuotedAsciiScript : JsonStyle::AsciiScript;
    const std::string_view lineEnd = quoted ? "\\n" : "\n";
    for (const LinkGroup& group : groups) {
        if (form.groups.size() > 1) form.groups.push_back(',');
        JsonObjectWriter head(form.groups, JsonStyle::Script);
        // The stored form's fields, with only plain colours shown.
        writeGroupFields(head, group, shownColour(group.headerColor, kDefaultHeaderColour),
                         shownColour(group.bgColor, kDefaultGroupColour));
        head.integer("linkCount", static_cast<std::int64_t>(group.links.size()));
        if (!head.close()) return std::nullopt;
        if (!appendLinkLine(form.linkLists, group.links, style)) return std::nullopt;
        form.linkLists.append(lineEnd);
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
        const auto form = boardForm(groups, listsApart);
        if (!form) return {fillTemplate(*text, {{"{{GROUPS_JSON}}", "[]"}, {"{{LINK_LISTS}}", ""}}), ""};
        if (!listsApart)
            return {fillTemplate(*text, {{"{{GROUPS_JSON}}", form->groups},
                                         {"{{LINK_LISTS}}", form->linkLists}}),
                    ""};
        // One string literal: the page reads a group's line from it when it
        // needs those links, as it would from the page text.
        std::string script;
        script.reserve(form->linkLists.size() + 32);
        script.append("window.vantarelLinkLists='").append(form->linkLists).append("';");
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
