#include "search/search_rank.h"

#include <algorithm>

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
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::vector<std::u32string> queryWords(std::string_view query) { return splitWords(fold(query)); }

std::vector<Hit> rankLinks(std::string_view query, const Library& library,
                           const std::map<std::string, double>& launchScores) {
    const auto words = queryWords(query);
    std::vector<Hit> hits;
    if (words.empty()) return hits;
    std::size_t order = 0;
    for (const LinkGroup& group : library) {
        const Field groupField = fieldOf(group.title);
        for (const auto& link : group.links) {
            const Field fields[3] = {fieldOf(link.title), groupField, fieldOf(link.payload)};
            int top = -1, sum = 0;
            bool all = true;
            for (const auto& t : words) {
                int best = 0;
                for (int fi = 0; fi < 3; ++fi) {
                    if (const int q = wordQuality(t, fields[fi])) {
                        best = std::max(best, (2 - fi) * 4 + q);
                        top = std::max(top, 2 - fi);
                    }
                }
                if (!best) {
                    all = false;
                    break;
                }
                sum += best;
            }
            if (all) {
                const auto score = launchScores.find(link.id);
                hits.push_back({&group, &link, top, sum,
                                score == launchScores.end() ? 0.0 : score->second, order});
            }
            ++order;
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.top != b.top) return a.top > b.top;
        if (a.sum != b.sum) return a.sum > b.sum;
        if (a.launch != b.launch) return a.launch > b.launch;
        return a.order < b.order;
    });
    return hits;
}

bool isExactTitle(const std::vector<std::u32string>& words, const QuickLink& link) {
    return !words.empty() && splitWords(fold(link.title)) == words;
}

}  // namespace vantarel::search
