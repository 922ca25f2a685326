/*
 * Turns JSON text into links, groups and libraries with simdjson. Each decoder goes through
 * `parseAndRead`, and the readers below it call one another from group to link to single member,
 * giving up at the first failure. A text that breaks the rules also fills a `Refusal`, from which
 * `decodeLibrary` words its message; other failures leave it empty.
 */
#include <simdjson.h>

#include <cmath>
#include <limits>

#include "library/json_form.h"
#include "library/merge.h"
#include "library/text_rules.h"

namespace vantarel {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The member's value, or nothing when the key is absent. Null counts as
// absent for optional members and as a wrong kind for required ones.
std::optional<element> member(const object& obj, std::string_view key, bool nullIsAbsent) {
    element value;
    if (obj.at_key(key).get(value) != simdjson::SUCCESS) return std::nullopt;
    if (nullIsAbsent && value.is_null()) return std::nullopt;
    return value;
}

bool readString(const element& value, std::string& out) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) return false;
    // Copies the text, because the view points into the parser's own memory, which the next parse
    // on this thread reuses.
    out.assign(text);
    return true;
}

// Whole numbers within the signed 64-bit range only: 10.5, "10" and 2^63 fail.
bool readInt64(const element& value, std::int64_t& out) {
    switch (value.type()) {
        case element_type::INT64:
            return value.get_int64().get(out) == simdjson::SUCCESS;
        case element_type::UINT64:
            return false;  // only given as unsigned when above INT64_MAX
        case element_type::DOUBLE: {
            // A number written with a fraction or exponent arrives as a double: 1e3 is taken as
            // 1000, 10.5 is refused.
            double d = 0;
            if (value.get_double().get(d) != simdjson::SUCCESS) return false;
            auto whole = wholeInt64(d);
            if (!whole) return false;
            out = *whole;
            return true;
        }
        default:
            return false;
    }
}

// A text the reader refused: why, and in which link of its group (0: the group's own).
struct Refusal {
    // Empty when the failure was not about a text, and then no message is made.
    std::string why;
    std::size_t link = 0;
};

// All six members are required, and a null fails as a wrong kind. On failure `link` may be partly
// filled, so callers must drop it.
bool readLink(const element& value, QuickLink& link, Refusal& refusal) {
    object obj;
    if (value.get_object().get(obj) != simdjson::SUCCESS) return false;
    const std::pair<std::string_view, std::string*> fields[] = {
        {"id", &link.id},           {"title", &link.title},
        {"icon", &link.icon},       {"color", &link.color},
        {"actionType", &link.actionType}, {"payload", &link.payload},
    };
    for (const auto& [key, target] : fields) {
        auto v = member(obj, key, false);
        if (!v || !readString(*v, *target)) return false;
    }
    if (auto why = linkTextProblem(link)) {
        refusal.why = std::move(*why);
        return false;
    }
    return true;
}

bool readOptionalString(const object& obj, std::string_view key, std::string& target) {
    // An absent or null member leaves `target` as it was, so the record's default stands; a wrong
    // kind still fails.
    auto v = member(obj, key, true);
    return !v || readString(*v, target);
}

bool readOptionalInt(const object& obj, std::string_view key, std::int64_t& target) {
    auto v = member(obj, key, true);
    return !v || readInt64(*v, target);
}

bool readGroup(const element& value, LinkGroup& group, Refusal& refusal) {
    object obj;
    if (value.get_object().get(obj) != simdjson::SUCCESS) return false;
    auto id = member(obj, "id", true);
    auto title = member(obj, "title", true);
    auto x = member(obj, "x", true);
    auto y = member(obj, "y", true);
    auto links = member(obj, "links", true);
    // A null was taken as absent above, so it fails here just like a missing member.
    if (!id || !title || !x || !y || !links) return false;
    if (!readString(*id, group.id) || !readString(*title, group.title)) return false;
    if (!readInt64(*x, group.x) || !readInt64(*y, group.y)) return false;
    if (!readOptionalInt(obj, "w", group.w) || !readOptionalInt(obj, "h", group.h)) return false;
    if (!readOptionalString(obj, "headerColor", group.headerColor) ||
        !readOptionalString(obj, "bgColor", group.bgColor) ||
        !readOptionalString(obj, "icon", group.icon))
        return false;
    if (auto collapsed = member(obj, "collapsed", true)) {
        if (collapsed->get_bool().get(group.collapsed) != simdjson::SUCCESS) return false;
    }
    // Checked before the links are read, so `refusal.link` is still 0 and the message names the
    // group alone.
    if (auto why = groupTextProblem(group)) {
        refusal.why = std::move(*why);
        return false;
    }
    simdjson::dom::array array;
    if (links->get_array().get(array) != simdjson::SUCCESS) return false;
    std::vector<QuickLink> read;
    read.reserve(array.size());
    for (element item : array) {
        QuickLink link;
        if (!readLink(item, link, refusal)) {
            // Counted from 1 for the user: with two links already read, the failing one is link 3.
            refusal.link = read.size() + 1;
            return false;
        }
        read.push_back(std::move(link));
    }
    group.links = std::move(read);
    return true;
}

template <typename Reader>
bool parseAndRead(std::string_view json, Reader&& reader) {
    // Kept between calls to reuse its buffers, one per thread since a parser cannot serve two at
    // once. `root` lives inside it, so a reader must copy what it keeps and must not start another
    // parse.
    static thread_local simdjson::dom::parser parser;
    element root;
    // The last argument lets simdjson copy the input when needed: it reads a little past the end,
    // and a string view promises no room there.
    if (parser.parse(json.data(), json.size(), true).get(root) != simdjson::SUCCESS) return false;
    return reader(root);
}

}  // namespace

std::optional<std::int64_t> wholeInt64(double value) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Written as a negated range test so that NaN fails too. The range comes before the cast,
    // which is undefined for values that do not fit; -2^63 passes and 2^63 does not.
    if (!(value >= -kLimit && value < kLimit) || std::trunc(value) != value) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<QuickLink> decodeLink(std::string_view json) {
    QuickLink link;
    // Needed by the reader, but this form has no way to hand the reason on, so it is dropped.
    Refusal refusal;
    if (!parseAndRead(json, [&](const element& root) { return readLink(root, link, refusal); }))
        return std::nullopt;
    return link;
}

std::optional<LinkGroup> decodeGroup(std::string_view json) {
    LinkGroup group;
    Refusal refusal;
    if (!parseAndRead(json, [&](const element& root) { return readGroup(root, group, refusal); }))
        return std::nullopt;
    return group;
}

std::optional<Library> decodeLibrary(std::string_view json) {
    std::string problem;
    return decodeLibrary(json, problem);
}

std::optional<Library> decodeLibrary(std::string_view json, std::string& problem) {
    // Cleared first, so a message from an earlier call cannot be taken for this one's.
    problem.clear();
    // Editors on some systems start UTF-8 files with a byte order mark.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // `substr` stops at the end of a shorter text, so empty input is fine here.
    if (json.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        json.remove_prefix(kByteOrderMark.size());
    Library groups;
    const bool ok = parseAndRead(json, [&](const element& root) {
        simdjson::dom::array array;
        if (root.get_array().get(array) != simdjson::SUCCESS) return false;
        groups.reserve(array.size());
        for (element item : array) {
            LinkGroup group;
            Refusal refusal;
            if (!readGroup(item, group, refusal)) {
                if (!refusal.why.empty()) {
                    // `groups` holds only those read so far, so after three good groups the
                    // failing one is called group 4.
                    problem = "Group " + std::to_string(groups.size() + 1);
                    if (refusal.link) problem += ", link " + std::to_string(refusal.link);
                    problem += ": " + refusal.why + ".";
                }
                return false;
            }
            groups.push_back(std::move(group));
        }
        return true;
    });
    if (!ok) return std::nullopt;
    // Runs once all groups are in, as repeats can lie in different groups. `decodeLink` and
    // `decodeGroup` leave identifiers as read.
    renameRepeatedIdentifiers(groups);
    return groups;
}

}  // namespace vantarel
