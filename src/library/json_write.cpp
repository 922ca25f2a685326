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

bool appendLink(std::string& out, const QuickLink& link, JsonStyle style) {
    return JsonObjectWriter(out, style)
        .string("id", link.id)
        .string("title", link.title)
        .string("icon", link.icon)
        .string("color", link.color)
        .string("actionType", link.actionType)
        .string("payload", link.payload)
        .close();
}

bool appendGroup(std::string& out, const LinkGroup& group, JsonStyle style) {
    JsonObjectWriter object(out, style);
    writeGroupFields(object, group);
    object.key("links");
    const bool ok = object.ok() && appendLinkList(out, group.links, style);
    return object.close() && ok;
}

}  // namespace

void writeGroupFields(JsonObjectWriter& object, const LinkGroup& group) {
    object.string("id", group.id)
        .string("title", group.title)
        .integer("x", group.x)
        .integer("y", group.y)
        .integer("w", group.w)
        .integer("h", group.h)
        .string("headerColor", group.headerColor)
        .string("bgColor", group.bgColor)
        .string("icon", group.icon)
        .boolean("collapsed", group.collapsed);
}

bool appendLinkList(std::string& out, const std::vector<QuickLink>& links, JsonStyle style) {
    bool ok = true;
    out.push_back('[');
    for (std::size_t i = 0; ok && i < links.size(); ++i) {
        if (i) out.push_back(',');
        ok = appendLink(out, links[i], style);
    }
    out.push_back(']');
    return ok;
}

JsonObjectWriter::JsonObjectWriter(std::string& out, JsonStyle style) : out_(out), style_(style) {
    out_.push_back('{');
}

void JsonObjectWriter::key(const char* key) {
    if (!first_) out_.push_back(',');
    first_ = false;
    out_.push_back('"');
    out_.append(key);
    out_.append("\":");
}

JsonObjectWriter& JsonObjectWriter::string(const char* key, std::string_view value) {
    this->key(key);
    if (!appendJsonString(out_, value, style_)) ok_ = false;
    return *this;
}

JsonObjectWriter& JsonObjectWriter::integer(const char* key, std::int64_t value) {
    this->key(key);
    out_.append(std::to_string(value));
    return *this;
}

JsonObjectWriter& JsonObjectWriter::boolean(const char* key, bool value) {
    this->key(key);
    out_.append(value ? "true" : "false");
    return *this;
}

bool JsonObjectWriter::close() {
    out_.push_back('}');
    return ok_;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool appendJsonString(std::string& out, std::string_view text, JsonStyle style) {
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
            case '<':
                if (style == JsonStyle::Script) out.append("\\u003c");
                else out.push_back('<');
                break;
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

std::optional<std::string> encodeLink(const QuickLink& link, JsonStyle style) {
    std::string out;
    if (!appendLink(out, link, style)) return std::nullopt;
    return out;
}

std::optional<std::string> encodeGroup(const LinkGroup& group, JsonStyle style) {
    std::string out;
    if (!appendGroup(out, group, style)) return std::nullopt;
    return out;
}

// Room for the text without escapes: large libraries are written in one
// buffer that is never copied to grow.
static std::size_t estimatedSize(const Library& groups) {
    std::size_t size = 2;
    for (const LinkGroup& g : groups) {
        size += 200 + g.id.size() + g.title.size() + g.headerColor.size() + g.bgColor.size() +
                g.icon.size();
        for (const auto& l : g.links)
            size += 80 + l.id.size() + l.title.size() + l.icon.size() + l.color.size() +
                    l.actionType.size() + l.payload.size();
    }
    return size + size / 16;
}

std::optional<std::string> encodeLibrary(const Library& groups, JsonStyle style) {
    std::string out;
    out.reserve(estimatedSize(groups));
    out.push_back('[');
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i) out.push_back(',');
        if (!appendGroup(out, groups[i], style)) return std::nullopt;
    }
    out.push_back(']');
    return out;
}

}  // namespace vantarel
