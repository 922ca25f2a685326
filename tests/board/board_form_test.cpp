#include <nlohmann/json.hpp>

#include "library/json_form.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using BoardFormTest = AppTest;

// What the page gets between the markers of a template "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>".
std::pair<std::string, std::string> pieces(const std::string& page) {
    const auto g = page.find("</g>"), l = page.find("<l>");
    return {page.substr(3, g - 3), page.substr(l + 3, page.size() - l - 3 - 4)};
}

TEST_F(BoardFormTest, GroupsWithoutLinksAndTheLinkListsALineEach) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    app->groups = sampleLibrary();
    app->groups[0].edit().title = R"(</script><!--<script> "q" \ 🚀)";
    app->groups[1].edit().links[0].title = "line\nbreak </script>";
    const auto [heads, lists] = pieces(app->generateHTML());
    EXPECT_EQ(heads.find('<'), std::string::npos) << heads;
    EXPECT_EQ(lists.find('<'), std::string::npos) << lists;
    // the lines put back into the groups give the library again
    std::string whole = "[";
    std::size_t at = 0, end = 0, count = 0;
    for (; (end = lists.find('\n', at)) != std::string::npos; at = end + 1, ++count) {
        if (count) whole += ',';
        const auto group = decodeGroup(R"({"id":"","title":"","x":0,"y":0,"links":)" + lists.substr(at, end - at) + "}");
        ASSERT_TRUE(group) << lists.substr(at, end - at);
        EXPECT_EQ(group->links, app->groups[count]->links) << "group " << count;
    }
    EXPECT_EQ(at, lists.size()) << "every line ends with its break";
    EXPECT_EQ(count, app->groups.size());
    EXPECT_NE(heads.find(R"("linkCount":)" + std::to_string(app->groups[1]->links.size())), std::string::npos);
    EXPECT_EQ(heads.find(R"("links")"), std::string::npos);
    EXPECT_NE(heads.find("🚀"), std::string::npos);
}

TEST_F(BoardFormTest, TemplatesWithoutLinkListsGetTheWholeLibrary) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g>");
    app->groups = sampleLibrary();
    const std::string page = app->generateHTML();
    EXPECT_EQ(decodeLibrary(page.substr(3, page.size() - 7)), app->groups);
}

TEST_F(BoardFormTest, UnencodableLibraryGivesAnEmptyBoard) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    app->groups = sampleLibrary();
    app->groups[1].edit().links[0].payload = std::string(1, static_cast<char>(0xc3));
    EXPECT_EQ(app->generateHTML(), "<g>[]</g><l></l>");
}

TEST_F(BoardFormTest, TheMainViewGetsTheListsAsAStartScriptLiteral) {
    installTemplate("main.html", "<g>{{GROUPS_JSON}}</g><l>{{LINK_LISTS}}</l>");
    Library library = sampleLibrary();
    library[1].edit().links[0].title = "\";alert(1);//\\ \u2028 </script>";
    launchWith(library);
    const std::string& script = mainView().startScripts.back();
    EXPECT_EQ(pieces(mainView().loaded.back()).second, "") << "the lists are not in the page";
    const std::string head = "window.vantarelLinkLists=";
    ASSERT_EQ(script.compare(0, head.size(), head), 0) << script;
    ASSERT_EQ(script.back(), ';');
    // one string literal, which holds exactly what the page text would
    const auto literal = nlohmann::json::parse(script.substr(head.size(), script.size() - head.size() - 1));
    ASSERT_TRUE(literal.is_string());
    EXPECT_EQ(literal.get<std::string>(), pieces(app->generateHTML()).second);
}

}  // namespace
}  // namespace vantarel::testing
