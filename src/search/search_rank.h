#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "library/records.h"
#include "platform/app_index.h"

namespace vantarel::search {

// The board's find box ranking (resources/board/search-rank.js), for the
// command line: the same fold, the same matching and the same order.

// NFD with the marks dropped, lower case, and a few letters NFD keeps whole
// spelled out ("ß" -> "ss"). Invalid UTF-8 bytes are dropped.
std::u32string fold(std::string_view utf8);
// The runs of letters and digits of a folded text.
std::vector<std::u32string> splitWords(const std::u32string& folded);
std::vector<std::u32string> queryWords(std::string_view query);

// A matching link (with its group), or a matching installed application.
struct Hit {
    const LinkGroup* group = nullptr;
    const QuickLink* link = nullptr;
    const platform::InstalledApp* app = nullptr;
    // strongest field any word hit: 2 title, 1 group, 0 payload; for an
    // application 2 name, 1 generic name or keywords, 0 executable
    int top = 0;
    int sum = 0;         // per word, its best field * 4 + quality
    double launch = 0;   // how often and lately it ran
    std::size_t order = 0;  // place on the board; applications after every link, in list order
};

// Every link all words match, best first: top, then sum, then launch score,
// then board order. Nothing for a query without words.
std::vector<Hit> rankLinks(std::string_view query, const Library& library,
                           const std::map<std::string, double>& launchScores);

// Links and applications in one ranking, by the same rules: an application
// is matched as a link would be whose title is its name, whose group is its
// generic name and keywords, and whose payload is its executable; its launch
// score is the one under "app:" and its id.
std::vector<Hit> rankEntries(std::string_view query, const Library& library,
                             const std::vector<platform::InstalledApp>& apps,
                             const std::map<std::string, double>& launchScores);

// The link's title folded into words equals the query's words.
bool isExactTitle(const std::vector<std::u32string>& words, const QuickLink& link);
// The same for a hit's title: a link's, or an application's name.
bool isExactTitle(const std::vector<std::u32string>& words, const Hit& hit);

}  // namespace vantarel::search
