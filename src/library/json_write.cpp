/*
 * Writes links, groups and whole libraries as JSON text appended to one string. Control runs down
 * from the library through its groups and link lists to JsonObjectWriter, and every text value
 * ends in appendJsonString, which checks the UTF-8 and escapes for the chosen style. Bad UTF-8
 * travels back up as false, and the encode functions turn it into an empty optional. The append
 * functions leave partial text behind when they fail, so their output counts only when they return
 * true.
 */
#include <cstdint>

#include "library/json_form.h"

namespace vantarel {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not
// valid; its code point goes to `cp`.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i, std::uint32_t& cp) {
    // Read as unsigned, since a plain char may be negative from 0x80 up and would fail the range
    // tests below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n;
    if (c < 0x80) { cp = c; return 1; }
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall through to the 0; that
    // is why the overlong check below looks at three and four bytes only.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is invalid, and this test keeps the loop from
    // reading past it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The upper bound matters for a first byte of F4: F4 90 80 80 would give 0x110000.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;  // overlong
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;  // surrogates are not characters
    return n;
}

constexpr char kHex[] = "0123456789abcdef";

// "u" and four hex digits: the backslash before them is the caller's.
void appendUnicodeEscape(std::string& out, std::uint32_t unit) {
    // Only the low 16 bits are written, so larger code points must be split into two units first;
    // 0x3C gives u003c.
    const char escape[] = {'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15],
                           kHex[(unit >> 4) & 15], kHex[unit & 15]};
    out.append(escape, sizeof escape);
}

// ASCII bytes that stand for themselves inside a string literal of the style.
struct PlainBytes {
    // Entries below 0x20 stay false in all three tables, so control characters are always escaped.
    // The tables end at 0x7F: test for ASCII before indexing.
    bool stored[128] = {};
    bool script[128] = {};
    bool ascii[128] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x80; ++c) stored[c] = script[c] = c != '"' && c != '\\' && c != '/';
        script['<'] = false;
        // 0x7F is left out here, unlike above, and gets escaped. The slash may stay plain because
        // "<" never does, so no "</" can appear.
        for (int c = 0x20; c < 0x7F; ++c) ascii[c] = c != '"' && c != '\\' && c != '<' && c != '\'';
    }
    const bool* of(JsonStyle style) const {
        switch (style) {
            case JsonStyle::Stored: return stored;
            case JsonStyle::Script: return script;
            case JsonStyle::AsciiScript:
            case JsonStyle::QuotedAsciiScript: break;
        }
        return ascii;
    }
};
constexpr PlainBytes kPlain;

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
    // Both writers append to the same string, so the list lands right after its key. After a bad
    // field the links are skipped.
    const bool ok = object.ok() && appendLinkList(out, group.links, style);
    // Closing comes first so that the brace is written even when the links failed.
    return object.close() && ok;
}

}  // namespace

void writeGroupFields(JsonObjectWriter& object, const LinkGroup& group) {
    writeGroupFields(object, group, group.headerColor, group.bgColor);
}

// Takes the colours apart from the group so that a caller can write others in their place. Braces
// are left to the writer, and more fields may follow.
void writeGroupFields(JsonObjectWriter& object, const LinkGroup& group,
                      const std::string& headerColor, const std::string& bgColor) {
    object.string("id", group.id)
        .string("title", group.title)
        .integer("x", group.x)
        .integer("y", group.y)
        .integer("w", group.w)
        .integer("h", group.h)
        .string("headerColor", headerColor)
        .string("bgColor", bgColor)
        .string("icon", group.icon)
        .boolean("collapsed", group.collapsed);
}

bool appendLinkList(std::string& out, const SharedLinks& links, JsonStyle style) {
    bool ok = true;
    out.push_back('[');
    // Stops at the first link that fails; the closing bracket is still written.
    for (auto it = links.begin(); ok && it != links.end(); ++it) {
        if (it != links.begin()) out.push_back(',');
        ok = appendLink(out, *it, style);
    }
    out.push_back(']');
    return ok;
}

// The brace goes out on construction, so create the writer only where the object should begin.
JsonObjectWriter::JsonObjectWriter(std::string& out, JsonStyle style) : out_(out), style_(style) {
    out_.push_back('{');
}

// Writes the comma between fields, then leaves the value to the caller, who must append exactly
// one. The key is copied without escaping, so it must hold nothing that needs it.
void JsonObjectWriter::key(const char* key) {
    if (!first_) out_.push_back(',');
    first_ = false;
    out_.push_back('"');
    out_.append(key);
    out_.append("\":");
}

JsonObjectWriter& JsonObjectWriter::string(const char* key, std::string_view value) {
    this->key(key);
    // The failure is remembered rather than returned, which lets calls be chained; close() reports
    // it.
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

// Empty text is valid. A valid sequence is at least one byte long, so the loop always moves on.
bool isValidUtf8(std::string_view text) {
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Alternates between copying a run of plain bytes and escaping the one character that ended it. On
// bad UTF-8 it returns at once, leaving an unclosed string in `out`.
bool appendJsonString(std::string& out, std::string_view text, JsonStyle style) {
    const bool* plain = kPlain.of(style);
    const bool ascii = style == JsonStyle::AsciiScript || style == JsonStyle::QuotedAsciiScript;
    // Quoted: the text goes inside a single-quoted script literal, where each
    // backslash of an escape is written twice. Nothing else needs it there:
    // the text holds no quote of that kind and no character beyond ASCII.
    const bool quoted = style == JsonStyle::QuotedAsciiScript;
    // A newline becomes two backslashes and "n" when quoted: the script literal reads them as one
    // backslash and "n", and the JSON parser then reads a newline.
    const std::string_view slash = quoted ? "\\\\" : "\\";
    const auto escape = [&](char c) {
        out.append(slash);
        out.push_back(c);
    };
    const auto unicode = [&](std::uint32_t unit) {
        out.append(slash);
        appendUnicodeEscape(out, unit);
    };
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of bytes that need no escape are copied whole: a big library is
        // mostly such runs.
        const std::size_t run = i;
        std::uint32_t cp = 0;
        std::size_t n = 0;
        while (i < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                if (!plain[c]) break;
                ++i;
            } else {
                n = utf8SequenceLength(text, i, cp);
                if (n == 0) return false;
                // Leaves with `cp` and `n` describing the character at `i`, which the escaping
                // below relies on. Other styles keep the character's own bytes in the run.
                if (ascii) break;
                i += n;
            }
        }
        out.append(text.data() + run, i - run);
        if (i == text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {  // the character as UTF-16 escapes
            if (cp >= 0x10000) {
                // Characters beyond 16 bits become a surrogate pair: 0x1F517 less 0x10000 is
                // 0xF517, whose upper bits 0x3D give d83d and lower ten bits 0x117 give dd17.
                unicode(0xD800 + ((cp - 0x10000) >> 10));
                unicode(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                unicode(cp);
            }
            i += n;
            // Skips the single-byte step at the end of the loop, as `i` has already passed the
            // whole character.
            continue;
        }
        switch (c) {
            case '"': escape('"'); break;
            case '\\':
                escape('\\');
                // escape() has written three backslashes; with this one there are four, which the
                // script literal halves to two and JSON to one.
                if (quoted) out.push_back('\\');  // the escaped backslash doubled too
                break;
            // Reached only in the Stored and Script styles; the ASCII table counts the slash as
            // plain.
            case '/': escape('/'); break;
            case '\b': escape('b'); break;
            case '\f': escape('f'); break;
            case '\n': escape('n'); break;
            case '\r': escape('r'); break;
            case '\t': escape('t'); break;
            default: unicode(c);  // "<" and "'" in scripts, other controls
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
    // Starts with the two brackets of the outer array; the fixed amounts below cover keys,
    // punctuation and numbers.
    std::size_t size = 2;
    for (const LinkGroup& g : groups) {
        size += 200 + g.id.size() + g.title.size() + g.headerColor.size() + g.bgColor.size() +
                g.icon.size();
        for (const auto& l : g.links)
            size += 80 + l.id.size() + l.title.size() + l.icon.size() + l.color.size() +
                    l.actionType.size() + l.payload.size();
    }
    // A sixteenth more leaves some room for escapes: 16000 becomes 17000. It is no limit, as the
    // string can still grow.
    return size + size / 16;
}

std::optional<std::string> encodeLibrary(const Library& groups, JsonStyle style) {
    std::string out;
    out.reserve(estimatedSize(groups));
    out.push_back('[');
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i) out.push_back(',');
        // One invalid string anywhere fails the whole library, and the partial text is dropped. An
        // empty library gives "[]".
        if (!appendGroup(out, groups[i], style)) return std::nullopt;
    }
    out.push_back(']');
    return out;
}

}  // namespace vantarel
