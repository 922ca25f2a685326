/*
 * Ranks links and installed applications against a typed query. Both sides take the same path:
 * UTF-8 is decoded, each code point is folded through the table or the Hangul rule, and the result
 * is cut into words. Each query word is then graded against an entry's fields, the grades add up
 * to the entry's score, and the hits are sorted by strongest field, sum, launch score and
 * position. No state is kept between calls, but hits point into the caller's library and
 * application list, which must outlive them.
 */
#include "search/search_rank.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "search/fold_table.h"

namespace vantarel::search {
namespace {

// Decodes UTF-8, skipping any byte that does not start a well-formed sequence.
std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A stray continuation byte or a sequence cut off by the end of the text costs one byte,
        // and the length test keeps the loop below from reading past the end.
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            // Step over the lead byte alone, so that a character after a broken sequence survives:
            // C3 followed by "a" still yields "a".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

void foldOne(char32_t cp, std::u32string& out) {
    // Hangul syllables take themselves apart by rule, not by table.
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
        // U+D55C has index 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 / 28 = 0 gives
        // U+1161, and 10588 % 28 = 4 gives U+11AB. When index % 28 is 0 the syllable has no final
        // consonant and two code points are enough.
        const char32_t index = cp - 0xAC00;
        out.push_back(0x1100 + index / 588);
        out.push_back(0x1161 + index % 588 / 28);
        if (index % 28) out.push_back(0x11A7 + index % 28);
        return;
    }
    const FoldEntry* end = kFolds + kFoldCount;
    const FoldEntry* found = std::lower_bound(
        kFolds, end, cp, [](const FoldEntry& e, char32_t value) { return e.from < value; });
    if (found == end || found->from != cp) {
        out.push_back(cp);
        return;
    }
    for (char32_t to : found->to)
        if (to) out.push_back(to);
}

bool isWordLetter(char32_t cp) {
    const CodeRange* end = kWordRanges + kWordRangeCount;
    // Finds the first range starting after cp; the one before it is the sole candidate, and there
    // is none when the search stops at the first range.
    const CodeRange* found = std::upper_bound(
        kWordRanges, end, cp, [](char32_t value, const CodeRange& r) { return value < r.first; });
    return found != kWordRanges && cp <= (found - 1)->last;
}

struct Field {
    std::vector<std::u32string> words;
    std::u32string initials;
    std::u32string letters;
};

Field fieldOf(const std::string& text) {
    Field f;
    f.words = splitWords(fold(text));
    for (const auto& w : f.words) {
        f.initials.push_back(w.front());
        f.letters += w;
    }
    return f;
}

// 4 exact word, 3 word prefix, 2 initials, 1 letters in order, 0 none.
int wordQuality(const std::u32string& t, const Field& f) {
    int best = 0;
    for (const auto& w : f.words) {
        if (w == t) return 4;
        if (best < 3 && w.starts_with(t)) best = 3;
    }
    if (best) return best;
    // Initials match anywhere in their run: "qr" finds "monthly quarter report" through "mqr". A
    // single letter equal to an initial has already counted as a prefix.
    if (t.size() > 1 && f.initials.find(t) != std::u32string::npos) return 2;
    std::size_t i = 0;
    for (std::size_t k = 0; k < f.letters.size() && i < t.size(); ++k)
        if (f.letters[k] == t[i]) ++i;
    return i == t.size() ? 1 : 0;
}

}  // namespace

std::u32string fold(std::string_view utf8) {
    std::u32string out;
    for (char32_t cp : decode(utf8)) foldOne(cp, out);
    return out;
}

std::vector<std::u32string> splitWords(const std::u32string& folded) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t cp : folded) {
        if (isWordLetter(cp)) {
            word.push_back(cp);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string holds an unspecified value, so empty it before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::vector<std::u32string> queryWords(std::string_view query) { return splitWords(fold(query)); }

namespace {

struct Scored {
    int top = -1;
    int sum = 0;
};

// Every word must match some field; each counts its best field's strength
// * 4 + quality. `fields` pairs each field with its strength.
std::optional<Scored> scoreEntry(const std::vector<std::u32string>& words,
                                 std::initializer_list<std::pair<int, const Field*>> fields) {
    Scored scored;
    for (const auto& t : words) {
        int best = 0;
        for (const auto& [strength, field] : fields) {
            if (const int q = wordQuality(t, *field)) {
                // Strength outweighs quality: letters in order in a title give 2 * 4 + 1 = 9, an
                // exact word in a group 1 * 4 + 4 = 8. The lowest match gives 1, so 0 below means
                // that no field matched.
                best = std::max(best, strength * 4 + q);
                scored.top = std::max(scored.top, strength);
            }
        }
        if (!best) return std::nullopt;
        scored.sum += best;
    }
    return scored;
}

double scoreOf(const std::map<std::string, double>& launchScores, const std::string& key) {
    const auto found = launchScores.find(key);
    return found == launchScores.end() ? 0.0 : found->second;
}

std::string keywordText(const std::vector<std::string>& keywords) {
    std::string text;
    for (const auto& keyword : keywords) text += (text.empty() ? "" : " ") + keyword;
    return text;
}

}  // namespace

std::vector<Hit> rankEntries(std::string_view query, const Library& library,
                             const std::vector<platform::InstalledApp>& apps,
                             const std::map<std::string, double>& launchScores) {
    const auto words = queryWords(query);
    std::vector<Hit> hits;
    // With no words scoreEntry would reject nothing, and every entry would be a hit.
    if (words.empty()) return hits;
    std::size_t order = 0;
    for (const LinkGroup& group : library) {
        const Field groupField = fieldOf(group.title);
        for (const auto& link : group.links) {
            const Field title = fieldOf(link.title), payload = fieldOf(link.payload);
            if (const auto s = scoreEntry(words, {{2, &title}, {1, &groupField}, {0, &payload}}))
                hits.push_back({&group, &link, nullptr, s->top, s->sum, scoreOf(launchScores, link.id), order});
            // Counted for links that do not match too, so order is the place on the board, and
            // applications carry on from the last link.
            ++order;
        }
    }
    for (const auto& app : apps) {
        const Field name = fieldOf(app.name), generic = fieldOf(app.generic),
                    keywords = fieldOf(keywordText(app.keywords)), exec = fieldOf(app.exec);
        if (const auto s = scoreEntry(words, {{2, &name}, {1, &generic}, {1, &keywords}, {0, &exec}}))
            hits.push_back({nullptr, nullptr, &app, s->top, s->sum,
                            scoreOf(launchScores, "app:" + app.id), order});  // its launch history key
        ++order;
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.top != b.top) return a.top > b.top;
        if (a.sum != b.sum) return a.sum > b.sum;
        if (a.launch != b.launch) return a.launch > b.launch;
        return a.order < b.order;
    });
    return hits;
}

std::vector<Hit> rankLinks(std::string_view query, const Library& library,
                           const std::map<std::string, double>& launchScores) {
    return rankEntries(query, library, {}, launchScores);
}

bool isExactTitle(const std::vector<std::u32string>& words, const QuickLink& link) {
    // Compared word by word after folding, so case and punctuation do not count: "My-Notes" equals
    // the query "my notes".
    return !words.empty() && splitWords(fold(link.title)) == words;
}

bool isExactTitle(const std::vector<std::u32string>& words, const Hit& hit) {
    if (hit.link) return isExactTitle(words, *hit.link);
    return hit.app && !words.empty() && splitWords(fold(hit.app->name)) == words;
}

}  // namespace vantarel::search
