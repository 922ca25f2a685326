// A Chromium-family profile's "Bookmarks" file: JSON with a tree under each
// of its roots (the bookmarks bar, other bookmarks, mobile bookmarks).
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "library/bookmarks.h"
#include "library/bookmarks_text.h"

namespace vantarel {
namespace {

using nlohmann::json;

std::string stringOf(const json& node, const char* key) {
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks one root's tree in order, without recursion: a hostile file may nest deep.
void walk(const json& root, const char* fallbackName, bookmarks::Collector& collector) {
    std::string name = stringOf(root, "name");
    // A root is a folder like any other: "Bookmarks bar / Work".
    collector.openFolder(name.empty() ? fallbackName : name);
    struct Step {
        const json* children;
        std::size_t next;
    };
    std::vector<Step> stack;
    const auto childrenOf = [](const json& node) -> const json* {
        const auto it = node.find("children");
        return it != node.end() && it->is_array() ? &*it : nullptr;
    };
    if (const json* children = childrenOf(root)) stack.push_back({children, 0});
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next >= step.children->size()) {
            stack.pop_back();
            collector.closeFolder();
            continue;
        }
        const json& node = (*step.children)[step.next++];
        if (!node.is_object()) continue;
        const std::string type = stringOf(node, "type");
        if (type == "url") {
            collector.add(stringOf(node, "name"), stringOf(node, "url"));
        } else if (type == "folder") {
            collector.openFolder(stringOf(node, "name"));
            if (const json* children = childrenOf(node)) stack.push_back({children, 0});
            else collector.closeFolder();
        }
    }
    // The root's own list closed above; without one it is still open.
    if (!childrenOf(root)) collector.closeFolder();
}

}  // namespace

std::optional<Bookmarks> parseChromiumBookmarks(std::string_view bytes) {
    const std::string text = bookmarks::textOf(bytes);
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    const auto roots = document.find("roots");
    if (roots == document.end() || !roots->is_object()) return std::nullopt;
    bookmarks::Collector collector;
    const std::pair<const char*, const char*> known[] = {
        {"bookmark_bar", "Bookmarks bar"}, {"other", "Other bookmarks"}, {"synced", "Mobile bookmarks"}};
    for (const auto& [key, name] : known) {
        const auto root = roots->find(key);
        if (root != roots->end() && root->is_object()) walk(*root, name, collector);
    }
    return std::move(collector).finish();
}

}  // namespace vantarel
