/*
 * Builds pages from template files by swapping placeholders for text. Templates are read from the
 * resources on each call and must be valid UTF-8. A dialog page adds the shared style and script
 * to the caller's replacements, then fills everything in one pass.
 */
#include "board/template_fill.h"

#include "library/file_io.h"
#include "library/json_form.h"

namespace vantarel {

std::string fillTemplate(std::string_view text, const std::vector<Replacement>& replacements) {
    std::string out;
    // Only a size hint: each value is counted once, so a placeholder used several times may still
    // make the string grow.
    std::size_t expected = text.size();
    for (const auto& replacement : replacements) expected += replacement.second.size();
    out.reserve(expected);
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Placeholders all start with "{{"; jump between candidates.
        const std::size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) break;
        const Replacement* hit = nullptr;
        for (const auto& replacement : replacements) {
            if (text.substr(open, replacement.first.size()) == replacement.first) {
                hit = &replacement;
                break;
            }
        }
        if (!hit) {
            // Steps on by one character, not two, so overlapping braces are still tried: with
            // "{{A}}" listed, "{{{A}}" keeps its first brace and the placeholder is found at
            // position 1.
            out.append(text.substr(pos, open + 1 - pos));
            pos = open + 1;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        out.append(hit->second);
        pos = open + hit->first.size();
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

std::optional<std::string> readTemplate(platform::Resources& resources, const std::string& name,
                                        const std::string& type) {
    auto path = resources.pathForResource(name, type);
    if (!path) return std::nullopt;
    std::string text;
    if (!readWholeFile(*path, text) || !isValidUtf8(text)) return std::nullopt;
    return text;
}

std::string missingTemplatePage(const std::string& fileName) {
    return "<html><body><h1>Error: " + fileName + " not found</h1></body></html>";
}

std::string dialogPage(platform::Resources& resources, const std::string& name,
                       std::vector<Replacement> replacements) {
    auto text = readTemplate(resources, name, "html");
    if (!text) return missingTemplatePage(name + ".html");
    const std::string style = readTemplate(resources, "dialog-common", "css").value_or("");
    // Replacements hold views, not copies, so `style` and `script` must stay alive and unchanged
    // until fillTemplate returns.
    replacements.emplace_back("{{DIALOG_STYLE}}", style);
    // The page's own script calls the shared one's functions: without them
    // nothing on it would work, so it is as missing as the page itself.
    std::string script;
    if (text->find("{{DIALOG_SCRIPT}}") != std::string::npos) {
        auto shared = readTemplate(resources, "dialog-common", "js");
        if (!shared) return missingTemplatePage("dialog-common.js");
        script = std::move(*shared);
    }
    // Added only after `script` has its final text, since a view taken earlier would not follow
    // the assignment.
    replacements.emplace_back("{{DIALOG_SCRIPT}}", script);
    return fillTemplate(*text, replacements);
}

}  // namespace vantarel
