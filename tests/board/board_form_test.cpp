/*
 * Checks the text generateHTML puts into the main template: the group heads in one placeholder and
 * the links, a line of JSON per group, in the other. pieces cuts a filled page at its markers and
 * linksOfLine turns a line back into links, so both can be compared with the library. The main
 * view is loaded without the lists and gets them from a start script, whose literal has to decode
 * to the same text. A template with only the first placeholder gets the whole library there.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "library/json_form.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using BoardFormTest = AppTest;

// What the page gets between the markers of a template "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>".
std::pair<std::string, std::string> pieces(const std::string& page) {
    // For "<g>[]</g><l></l>" g is 5 and l is 9: the heads are the 2 characters from 3 on, the
    // lists 16 - 9 - 3 = 4 less the 4 of "</l>", so none. The first marker found counts, so a raw
    // one inside the contents would move the cut.
    const auto g = page.find("</g>"), l = page.find("<l>");
    return {page.substr(3, g - 3), page.substr(l + 3, page.size() - l - 3 - 4)};
}

// A newline passes because it separates the lists. Bytes of multi-byte UTF-8 fail whether char is
// signed (negative) or unsigned (above 0x7F).
bool plainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7F); });
}

// A line of the lists back as links: each an array of its six fields.
std::optional<std::vector<QuickLink>> linksOfLine(const std::string& line) {
    // With exceptions off, broken JSON gives a discarded value, which is not an array and so ends
    // as nullopt.
    const auto rows = nlohmann::json::parse(line, nullptr, false);
    if (!rows.is_array()) return std::nullopt;
    std::vector<QuickLink> links;
    for (const auto& row : rows) {
        if (!row.is_array() || row.size() != 6) return std::nullopt;
        for (const auto& field : row)
            if (!field.is_string()) return std::nullopt;
        // Filled by position, so the order of a row has to be QuickLink's own member order.
        links.push_back({row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>(),
                         row[3].get<std::string>(), row[4].get<std::string>(), row[5].get<std::string>()});
    }
    return links;
}

TEST_F(BoardFormTest, GroupsWithoutLinksAndTheLinkListsALineEach) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    app->groups = sampleLibrary();
    app->groups[0].edit().title = R"(</script><!--<script> "q" \ 🚀)";
    // The real newline in this title has to come out escaped: a raw one would split the group's
    // line in two.
    app->groups[1].edit().links[0].title = "line\nbreak </script> 'it''s' \\ \" é 🚀 \u2028 /";
    // JSON lets 0x7F stand raw but plainAscii does not, so the lists must escape it as well as the
    // control character.
    app->groups[0].edit().links[1].icon = "\x7f\x01";
    const auto [heads, lists] = pieces(app->generateHTML());
    EXPECT_EQ(heads.find('<'), std::string::npos) << heads;
    EXPECT_EQ(lists.find('<'), std::string::npos) << lists;
    EXPECT_TRUE(plainAscii(lists)) << lists;
    // the lines are the groups' links, in order
    std::size_t at = 0, end = 0, count = 0;
    // count doubles as the group index, so a group without links still needs its own line, or
    // later lines would be compared with the wrong group.
    for (; (end = lists.find('\n', at)) != std::string::npos; at = end + 1, ++count) {
        // Stops before groups[count] is read past its end if there are too many lines.
        ASSERT_LT(count, app->groups.size());
        const auto links = linksOfLine(lists.substr(at, end - at));
        ASSERT_TRUE(links) << lists.substr(at, end - at);
        EXPECT_EQ(*links, app->groups[count]->links) << "group " << count;
    }
    EXPECT_EQ(at, lists.size()) << "every line ends with its break";
    EXPECT_EQ(count, app->groups.size());
    // The heads carry a count in place of the links and, unlike the lists, keep emoji as raw
    // UTF-8.
    EXPECT_NE(heads.find(R"("linkCount":)" + std::to_string(app->groups[1]->links.size())), std::string::npos);
    EXPECT_EQ(heads.find(R"("links")"), std::string::npos);
    EXPECT_NE(heads.find("🚀"), std::string::npos);
}

TEST_F(BoardFormTest, AColourThatIsNotPlainIsShownAsTheDefaultAndKept) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    const std::string beacon = "var(--none, url(http://127.0.0.1:9/x))";
    app->groups = sampleLibrary();
    app->groups[0].edit().headerColor = beacon;
    app->groups[0].edit().bgColor = "rgb(1, 2, 3)";
    app->groups[0].edit().links[0].color = beacon;
    // A colour name counts as plain and keeps its capital, while the rgb() form above does not
    // count.
    app->groups[0].edit().links[1].color = "Teal";
    // Copied after the edits and before the render, so a render that wrote default colours back
    // would show in the last check.
    const Library stored = app->groups;
    const auto [heads, lists] = pieces(app->generateHTML());
    EXPECT_EQ(heads.find("url("), std::string::npos) << heads;
    EXPECT_EQ(lists.find("url("), std::string::npos) << lists;
    const auto groups = nlohmann::json::parse(heads);
    EXPECT_EQ(groups[0]["headerColor"], "#1a202c");
    EXPECT_EQ(groups[0]["bgColor"], "#2d3748");
    const auto links = linksOfLine(lists.substr(0, lists.find('\n')));
    ASSERT_TRUE(links);
    EXPECT_EQ((*links)[0].color, "#3b82f6");
    EXPECT_EQ((*links)[1].color, "Teal");
    EXPECT_EQ(app->groups, stored) << "the library keeps what it holds";
}

TEST_F(BoardFormTest, TemplatesWithoutLinkListsGetTheWholeLibrary) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g>");
    app->groups = sampleLibrary();
    const std::string page = app->generateHTML();
    // The 7 characters left out are the 3 of <g> and the 4 of </g>.
    EXPECT_EQ(decodeLibrary(page.substr(3, page.size() - 7)), app->groups);
}

TEST_F(BoardFormTest, UnencodableLibraryGivesAnEmptyBoard) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    app->groups = sampleLibrary();
    // 0xc3 opens a two-byte UTF-8 character and nothing follows it, so JSON cannot hold the text.
    // One such payload empties the heads and the lists alike.
    app->groups[1].edit().links[0].payload = std::string(1, static_cast<char>(0xc3));
    EXPECT_EQ(app->generateHTML(), "<g>[]</g><l></l>");
}

TEST_F(BoardFormTest, TheMainViewGetsTheListsAsAStartScriptLiteral) {
    // Installed before the launch, because the launch already loads the page from it.
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    Library library = sampleLibrary();
    library[1].edit().links[0].title = "';alert(1);//\\ \" \u2028 </script> \\' é 🚀";
    launchWith(library);
    const std::string& script = mainView().startScripts.back();
    EXPECT_EQ(pieces(mainView().loaded.back()).second, "") << "the lists are not in the page";
    const std::string head = "window.vantarelLinkLists='", tail = "';";
    ASSERT_EQ(script.compare(0, head.size(), head), 0) << script;
    ASSERT_EQ(script.compare(script.size() - tail.size(), tail.size(), tail), 0) << script;
    EXPECT_TRUE(plainAscii(script)) << script;
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_EQ(script.find('<'), std::string::npos);
    // One single-quoted string literal: inside it no quote of its kind, and
    // only the escapes \\ and \n. It holds exactly what the page text would.
    const std::string inside = script.substr(head.size(), script.size() - head.size() - tail.size());
    EXPECT_EQ(inside.find('\''), std::string::npos) << inside;
    std::string value;
    // Undoes one layer of escaping. Two backslashes and an n become a backslash and an n, still a
    // JSON escape; one backslash and an n become the real break between two lines.
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (inside[i] != '\\') {
            value += inside[i];
            continue;
        }
        // A single backslash at the end would escape the quote that closes the literal.
        ASSERT_LT(i + 1, inside.size());
        const char next = inside[++i];
        ASSERT_TRUE(next == '\\' || next == 'n') << "escape \\" << next << " at " << i;
        value += next == 'n' ? '\n' : '\\';
    }
    EXPECT_EQ(value, pieces(app->generateHTML()).second);
}

}  // namespace
}  // namespace vantarel::testing
