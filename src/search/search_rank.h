#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library/records.h"

namespace vantarel::search {

// The board's find box ranking (resources/board/search-rank.js), for the
// command line: the same fold, the same matching and the same order.

// NFD with the marks dropped, lower case, and a few letters NFD keeps whole
// spelled out ("ß" -> "ss"). Invalid UTF-8 bytes are dropped.
std::u32string fold(std::string_view utf8);
// The runs of letters and digits of a folded text.
std::vector<std::u32string> splitWords(const std::u32string& folded);
std::vector<std::u32string> queryWords(std::string_view query);

struct Hit {
    const LinkGroup* group = nullptr;
    const QuickLink* link = nullptr;
    int top = 0;         // strongest field any word hit: 2 title, 1 group, 0 payload
    int sum = 0;         // per word, its best field * 4 + quality
    double launch = 0;   // how often and lately it ran
    std::size_t order = 0;  // place on the board
};

// Every link all words match, best first: top, then sum, then launch score,
// then board order. Nothing for a query without words.
std::vector<Hit> rankLinks(std::string_view query, const Library& library,
                           const std::map<std::string, double>& launchScores);

// The link's title folded into words equals the query's words.
bool isExactTitle(const std::vector<std::u32string>& words, const QuickLink& link);

}  // namespace vantarel::search
