#include <cstdint>

#include "library/json_form.h"

namespace vantarel {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;  // surrogates are not characters
    return n;
}

void appendKey(std::string& out, const char* key) {
    out.push_back('"');
    out.append(key);
    out.append("\":");
}

bool appendMember(std::string& out, const char* key, const std::string& value) {
    appendKey(out, key);
    return appendJsonString(out, value);
}

void appendMember(std::string& out, const char* key, std::int64_t value) {
    appendKey(out, key);
    out.append(std::to_string(value));
}

bool appendLink(std::string& out, const QuickLink& link) {
    out.push_back('{');
    bool ok = appendMember(out, "id", link.id);
    out.push_back(',');
    ok = ok && appendMember(out, "title", link.title);
    out.push_back(',');
    ok = ok && appendMember(out, "icon", link.icon);
    out.push_back(',');
    ok = ok && appendMember(out, "color", link.color);
    out.push_back(',');
    ok = ok && appendMember(out, "actionType", link.actionType);
    out.push_back(',');
    ok = ok && appendMember(out, "payload", link.payload);
    out.push_back('}');
    return ok;
}

bool appendGroup(std::string& out, const LinkGroup& group) {
    out.push_back('{');
    bool ok = appendMember(out, "id", group.id);
    out.push_back(',');
    ok = ok && appendMember(out, "title", group.title);
    out.push_back(',');
    appendMember(out, "x", group.x);
    out.push_back(',');
    appendMember(out, "y", group.y);
    out.push_back(',');
    appendMember(out, "w", group.w);
    out.push_back(',');
    appendMember(out, "h", group.h);
    out.push_back(',');
    ok = ok && appendMember(out, "headerColor", group.headerColor);
    out.push_back(',');
    ok = ok && appendMember(out, "bgColor", group.bgColor);
    out.push_back(',');
    ok = ok && appendMember(out, "icon", group.icon);
    out.push_back(',');
    appendKey(out, "collapsed");
    out.append(group.collapsed ? "true" : "false");
    out.append(",\"links\":[");
    for (std::size_t i = 0; ok && i < group.links.size(); ++i) {
        if (i) out.push_back(',');
        ok = appendLink(out, group.links[i]);
    }
    out.append("]}");
    return ok;
}

}  // namespace

bool appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8SequenceLength(text, i);
            if (n == 0) return false;
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '/': out.append("\\/"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (c < 0x20) {
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0x0F]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
    return true;
}

std::optional<std::string> encodeLink(const QuickLink& link) {
    std::string out;
    if (!appendLink(out, link)) return std::nullopt;
    return out;
}

std::optional<std::string> encodeGroup(const LinkGroup& group) {
    std::string out;
    if (!appendGroup(out, group)) return std::nullopt;
    return out;
}

std::optional<std::string> encodeLibrary(const Library& groups) {
    std::string out;
    out.reserve(groups.size() * 4096);
    out.push_back('[');
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i) out.push_back(',');
        if (!appendGroup(out, groups[i])) return std::nullopt;
    }
    out.push_back(']');
    return out;
}

std::string scriptSafeJson(std::string_view json) {
    std::string out;
    out.reserve(json.size() + 64);
    std::size_t pos = 0;
    for (std::size_t lt = json.find('<'); lt != std::string_view::npos; lt = json.find('<', pos)) {
        out.append(json.substr(pos, lt - pos));
        out.append("\\u003c");
        pos = lt + 1;
    }
    out.append(json.substr(pos));
    return out;
}

}  // namespace vantarel
