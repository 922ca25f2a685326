/*
 * Orders the installed applications, compares two lists of them, writes the scripts that hand them
 * to the page, and makes links from an application or from typed text. No state is kept here: the
 * caller holds the current list. A new list goes through orderApplications first, then is compared
 * with the held one, and the page gets either the whole list or just the difference.
 */
#include "launch/applications.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "library/colours.h"
#include "library/json_form.h"
#include "library/percent_encoding.h"
#include "library/text_rules.h"
#include "search/search_rank.h"

namespace vantarel {
namespace {

// One application as the page takes it; false (and `out` as it was) when a
// text is not valid UTF-8.
bool appendApp(std::string& out, const InstalledApp& app) {
    const std::size_t start = out.size();
    // A comma is needed unless this is the first element after "[". It is written after `start` is
    // taken, so undoing a failed application removes its comma too.
    if (start && out.back() != '[') out.push_back(',');
    JsonObjectWriter object(out, JsonStyle::Script);
    object.string("id", app.id).string("name", app.name).string("generic", app.generic);
    object.key("keywords");
    out.push_back('[');
    bool ok = true;
    for (std::size_t i = 0; i < app.keywords.size(); ++i) {
        if (i) out.push_back(',');
        // The append stands before `ok` so that it still runs after an earlier keyword has failed.
        ok = appendJsonString(out, app.keywords[i], JsonStyle::Script) && ok;
    }
    out.push_back(']');
    object.string("exec", app.exec).string("icon", appIconAddress(app.id));
    if (object.close() && ok) return true;
    out.resize(start);
    return false;
}

std::string appsArray(const Applications& apps) {
    std::string out = "[";
    for (const auto& app : apps) appendApp(out, app);
    out.push_back(']');
    return out;
}

std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// "example.com", "docs.example.org:8080/a?b", "localhost:3000": a host name
// of letters, digits and dashes in dot-separated labels ending in a
// top-level name of letters, an optional port, then anything without blanks.
std::optional<std::string> hostOf(const std::string& text) {
    // In "docs.example.org:8080/a?b" the host ends at index 16, the port digits run from 17 to 20,
    // and the slash at 21 is an allowed end.
    const std::size_t end = text.find_first_of(":/?#");
    const std::string host = text.substr(0, end);
    std::size_t at = end == std::string::npos ? text.size() : end;
    if (at < text.size() && text[at] == ':') {
        std::size_t digits = at + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
        // Refuses a colon without digits ("example.com:") and digits running into other text
        // ("example.com:80x").
        if (digits == at + 1 || (digits < text.size() && text.find_first_of("/?#", digits) != digits))
            return std::nullopt;
    }
    if (host == "localhost") return host;
    std::vector<std::string> labels;
    std::size_t from = 0;
    for (std::size_t dot; (dot = host.find('.', from)) != std::string::npos; from = dot + 1)
        labels.push_back(host.substr(from, dot - from));
    labels.push_back(host.substr(from));
    // A single word such as "notes" is no address; localhost has already been let through.
    if (labels.size() < 2) return std::nullopt;
    for (const auto& label : labels) {
        // An empty label comes from a leading, trailing or doubled dot, as in "example..com".
        if (label.empty() || label.front() == '-' || label.back() == '-') return std::nullopt;
        for (unsigned char c : label)
            if (!std::isalnum(c) && c != '-') return std::nullopt;
    }
    const std::string& top = labels.back();
    // The letters-only rule keeps numbers such as "1.5" from being taken for a host.
    if (top.size() < 2 || !std::all_of(top.begin(), top.end(), [](unsigned char c) { return std::isalpha(c); }))
        return std::nullopt;
    return host;
}

// The last part of a path ("/home/me/notes/" gives "notes"); the path itself
// when it has none ("/", "~").
std::string lastPart(const std::string& path) {
    std::string trimmedPath = path;
    while (trimmedPath.size() > 1 && trimmedPath.back() == '/') trimmedPath.pop_back();
    const auto slash = trimmedPath.rfind('/');
    const std::string part = slash == std::string::npos ? trimmedPath : trimmedPath.substr(slash + 1);
    return part.empty() ? path : part;
}

QuickLink typed(std::string title, std::string actionType, std::string payload) {
    return makeLink(std::move(title), "", kDefaultLinkColour, std::move(actionType), std::move(payload));
}

}  // namespace

void orderApplications(Applications& apps) {
    std::set<std::string> seen;
    // The first application with an id stays and later ones are dropped.
    std::erase_if(apps, [&](const InstalledApp& app) { return !seen.insert(app.id).second; });
    std::vector<std::pair<std::u32string, std::size_t>> keys;
    keys.reserve(apps.size());
    // Each name is folded once here instead of in every comparison, and the index leads back to
    // its application.
    for (std::size_t i = 0; i < apps.size(); ++i) keys.emplace_back(search::fold(apps[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        // Ids are unique by now, so equal names still get one fixed order whatever order they
        // arrived in.
        return apps[a.second].id < apps[b.second].id;
    });
    Applications ordered;
    ordered.reserve(apps.size());
    // Moved only after the sort, whose comparison still reads the ids in `apps`.
    for (const auto& key : keys) ordered.push_back(std::move(apps[key.second]));
    apps = std::move(ordered);
}

// From {a, b} to {b with a new name, c} gives upsert b and c, and remove a. Order plays no part,
// only ids and contents.
ApplicationsChange applicationsChange(const Applications& before, const Applications& after) {
    std::map<std::string, const InstalledApp*> old;
    for (const auto& app : before) old.emplace(app.id, &app);
    ApplicationsChange change;
    std::set<std::string> kept;
    for (const auto& app : after) {
        kept.insert(app.id);
        const auto found = old.find(app.id);
        if (found == old.end() || !(*found->second == app)) change.upsert.push_back(app);
    }
    for (const auto& app : before)
        if (!kept.count(app.id)) change.remove.push_back(app.id);
    return change;
}

// The pointer leads into `apps` and is good only while that list is unchanged, so launchApp copies
// what it needs before starting anything.
const InstalledApp* findApplication(const Applications& apps, const std::string& id) {
    for (const auto& app : apps)
        if (app.id == id) return &app;
    return nullptr;
}

std::string appHistoryKey(const std::string& id) { return kAppHistoryPrefix + id; }

// Link ids go in as they are, application ids in the form launchApp hands to launchStarted, so a
// recorded launch can be matched to its key.
std::set<std::string> historyKeys(const Library& library, const Applications& apps) {
    std::set<std::string> keys;
    for (const LinkGroup& group : library)
        for (const auto& link : group.links) keys.insert(link.id);
    for (const auto& app : apps) keys.insert(appHistoryKey(app.id));
    return keys;
}

std::string appIconAddress(const std::string& id) { return "vantarel-icon://app/" + percentEncoded(id); }

std::string setApplicationsScript(const Applications& apps) {
    // Pages without a results list have no such function.
    return "window.setApplications && setApplications(" + appsArray(apps) + ")";
}

std::string changeApplicationsScript(const ApplicationsChange& change) {
    std::string body = "{\"upsert\":" + appsArray(change.upsert) + ",\"remove\":[";
    for (std::size_t i = 0; i < change.remove.size(); ++i) {
        if (i) body.push_back(',');
        if (!appendJsonString(body, change.remove[i], JsonStyle::Script)) body.append("\"\"");
    }
    body.append("]}");
    return "window.changeApplications && changeApplications(" + body + ")";
}

QuickLink appLink(const InstalledApp& app) {
    std::string entry = app.id;
    // Cuts the 8 characters of ".desktop": "editor.desktop" becomes "editor", which is the payload
    // and also the title of an application without a name.
    if (entry.ends_with(".desktop")) entry.resize(entry.size() - 8);
    return makeLink(app.name.empty() ? entry : app.name, "", kDefaultLinkColour, "App", entry);
}

// The first form that fits decides: path, file address, web address, then bare host. Nothing is
// returned for text that fits none.
std::optional<QuickLink> typedLink(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty() || textFault(t, kMaxPayloadCharacters - 8) != TextFault::None) return std::nullopt;
    if (t.find_first_of("\n\r\t") != std::string::npos) return std::nullopt;
    // Paths come before the test for blanks because they may contain them: "~/My Notes" gets the
    // title "My Notes".
    if (t.front() == '/' || t == "~" || t.starts_with("~/")) return typed(lastPart(t), "Finder", t);
    if (startsWithNoCase(t, "file:///")) return typed(lastPart(t.substr(7)), "Finder", t);
    for (const std::string scheme : {"https://", "http://"}) {
        // A scheme with nothing after it falls through to hostOf, which refuses it for the colon
        // without a port.
        if (!startsWithNoCase(t, scheme) || t.size() == scheme.size()) continue;
        if (t.find(' ') != std::string::npos) return std::nullopt;
        const std::string rest = t.substr(scheme.size());
        const std::string host = rest.substr(0, rest.find_first_of(":/?#"));
        return typed(host.empty() ? t : host, "Chrome", t);
    }
    if (t.find(' ') != std::string::npos) return std::nullopt;
    if (auto host = hostOf(t)) return typed(*host, "Chrome", "https://" + t);
    return std::nullopt;
}

}  // namespace vantarel
