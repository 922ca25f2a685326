/*
 * Turns raw bytes into clean UTF-8 text and gathers bookmarks into a flat list of folders. textOf
 * settles the encoding, decodeEntities resolves HTML references, and cleanTitle makes one-line
 * titles out of the result. The Collector keeps a stack of open folders: a parser opens and closes
 * them in file order, and add files each bookmark under the innermost one. finish ends the run and
 * hands the list over.
 */
#include "library/bookmarks_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "library/text_rules.h"

namespace vantarel::bookmarks {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252's characters for 0x80..0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80..0x9F a byte's value is already its code point. Byte 0x93 reads entry 19 and gives
// U+201C; 0x81 has no character and gives U+FFFD.
char32_t windows1252(unsigned char byte) {
    if (byte < 0x80 || byte > 0x9F) return byte;
    const char16_t c = kWindows1252High[byte - 0x80];
    return c ? c : kReplacement;
}

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they are replaced before
    // any byte is written.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, comes out as E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8Length(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(at);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // The smallest value that needs this many bytes. It rejects overlong forms: E0 80 80 decodes
    // to 0, which is below 0x800.
    char32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (at + n > s.size()) return 0;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t value = c & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (b(at + i) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return n;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    const auto unit = [&](std::size_t i) -> char16_t {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char16_t>(hi << 8 | lo);
    };
    // Takes two bytes at a time; an odd byte at the end is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        // The size test makes sure a whole second unit is there before it is read.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

struct Named {
    const char* name;
    char32_t value;
};
// The references exporters write, and the few typographic ones seen in titles.
constexpr Named kNamed[] = {
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"laquo", 0xAB},    {"raquo", 0xBB},   {"euro", 0x20AC},  {"middot", 0xB7},
    {"bull", 0x2022},  {"times", 0xD7},    {"deg", 0xB0},
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// One line of text: control characters and runs of blanks become one space;
// at most the titles' limit of characters.
std::string cleanTitle(std::string_view raw) {
    // Decoding first leaves valid UTF-8, so the loop below can copy whole characters and never
    // cuts one in half.
    const std::string text = textOf(raw);
    std::string out;
    std::size_t characters = 0;
    bool blank = false;
    for (std::size_t i = 0; i < text.size() && characters < kMaxTitleCharacters;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == ' ') {
            blank = true;
            ++i;
            continue;
        }
        // A blank is written only once another character follows, so leading and trailing ones
        // vanish: " a \t b " becomes "a b".
        if (blank && !out.empty()) out += ' ', ++characters;
        blank = false;
        const std::size_t n = std::max<std::size_t>(utf8Length(text, i), 1);
        out.append(text, i, n);
        i += n;
        ++characters;
    }
    return out;
}

// The scheme is compared without regard to case. An address with no colon, such as a relative one,
// is refused.
bool linkableScheme(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = lowerAscii(address.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file";
}

}  // namespace

// Changes ASCII letters only and keeps the byte length, so a position found in the lowered text is
// valid in the original too. The HTML parser depends on this.
std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string textOf(std::string_view bytes, bool legacy) {
    // A UTF-8 byte order mark outranks a declared legacy charset, so the flag is dropped along
    // with the mark.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3), legacy = false;
    if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // In legacy mode only ASCII bytes are copied as they are. Otherwise valid UTF-8 sequences
        // are kept and a stray byte is read as Windows-1252: C3 A9 stays one character by default
        // but becomes two in legacy mode, while a lone E9 becomes U+00E9 in both.
        const std::size_t n = legacy ? (static_cast<unsigned char>(bytes[i]) < 0x80) : utf8Length(bytes, i);
        if (n) {
            out.append(bytes, i, n);
            i += n;
        } else {
            appendUtf8(out, windows1252(static_cast<unsigned char>(bytes[i++])));
        }
    }
    return out;
}

// One pass, and decoded output is not read again: "&amp;lt;" gives "&lt;", not "<".
std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (i + 1 < text.size() && text[i + 1] == '#') {
            // Numeric: decimal or hexadecimal digits, the ';' optional.
            const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
            std::size_t j = i + (hex ? 3 : 2);
            std::uint32_t value = 0;
            const std::size_t digitsFrom = j;
            // Eight digits at most, so even FFFFFFFF fits the 32-bit value; further digits stay in
            // the text.
            for (; j < text.size() && j - digitsFrom < 8; ++j) {
                const char c = text[j];
                int digit = -1;
                if (c >= '0' && c <= '9') digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0) break;
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            // No digits after "&#": the ampersand is kept as plain text and reading goes on behind
            // it.
            if (j == digitsFrom) {
                out += text[i++];
                continue;
            }
            char32_t c = value == 0 ? kReplacement : value;
            // Numbers in this range are taken as Windows-1252 bytes, as browsers do: "&#150;"
            // gives U+2013.
            if (c >= 0x80 && c <= 0x9F) c = windows1252(static_cast<unsigned char>(c));
            appendUtf8(out, c);
            i = j < text.size() && text[j] == ';' ? j + 1 : j;
            continue;
        }
        bool found = false;
        // Named references need their ';' within eight characters, which leaves room for the
        // longest name in the table.
        if (end != std::string_view::npos && end - i <= 8) {
            const std::string_view name = text.substr(i + 1, end - i - 1);
            for (const Named& named : kNamed) {
                if (name != named.name) continue;
                appendUtf8(out, named.value);
                i = end + 1;
                found = true;
                break;
            }
        }
        // An unknown name loses nothing: only the '&' is copied here and the rest follows as
        // ordinary text, so an address's "?a=1&b=2" survives.
        if (!found) out += text[i++];
    }
    return out;
}

void Collector::open(std::string title, std::string childPrefix) {
    if (title.empty()) title = "Untitled folder";
    out_.folders.push_back({std::move(title), {}});
    // The stack holds an index, not a pointer, because the folder list may reallocate as it grows.
    open_.push_back({out_.folders.size() - 1, std::move(childPrefix)});
}

// Passes on the enclosing prefix instead of adding its own name, so a folder "Work" inside a root
// is titled just "Work".
void Collector::openRoot(std::string_view name) {
    std::string title = cleanTitle(name);
    if (title.empty()) title = "Bookmarks";
    open(std::move(title), open_.empty() ? "" : open_.back().childPrefix);
}

void Collector::openFolder(std::string_view name) {
    std::string own = cleanTitle(name);
    if (own.empty()) own = "Untitled folder";
    std::string title = (open_.empty() ? "" : open_.back().childPrefix) + own;
    // Held to the titles' limit: a deep tree's path can grow past it.
    title = cleanTitle(title);
    // Subfolders inherit this, so "Work" inside "Bookmarks bar" becomes "Bookmarks bar / Work".
    std::string prefix = title + " / ";
    open(std::move(title), std::move(prefix));
}

void Collector::closeFolder() {
    // Tolerates a close with nothing open.
    if (!open_.empty()) open_.pop_back();
}

void Collector::add(std::string_view title, std::string_view address) {
    const std::string where = textOf(trimmed(address));
    if (!linkableScheme(where) || textFault(where, kMaxPayloadCharacters) != TextFault::None ||
        std::any_of(where.begin(), where.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        ++out_.skipped;
        return;
    }
    // A bookmark outside any folder opens a default root, which stays open for those that follow.
    if (open_.empty()) openRoot("Bookmarks");
    std::string text = cleanTitle(title);
    // The address stands in when cleaning leaves no title.
    if (text.empty()) text = cleanTitle(where);
    out_.folders[open_.back().index].bookmarks.push_back({std::move(text), where});
}

Bookmarks Collector::finish() && {
    // Folders without bookmarks of their own go only now, since removing them earlier would shift
    // the indexes the stack holds. A dropped parent's name lives on in its subfolders' titles.
    std::erase_if(out_.folders, [](const BookmarkFolder& f) { return f.bookmarks.empty(); });
    open_.clear();
    return std::move(out_);
}

}  // namespace vantarel::bookmarks
