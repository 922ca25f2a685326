/*
 * Checks how the main template is filled with the library and what comes out when that fails.
 * generateHTML reads the template at each render, so tests can swap it between calls. A template
 * that cannot be used gives a fixed error page, while a library that cannot be encoded gives an
 * empty list. fillTemplate is also tested alone, for replacing in a single pass.
 */
#include "board/template_fill.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using RenderTest = AppTest;

TEST_F(RenderTest, EveryPlaceholderGetsTheLibraryAndNothingElseChanges) {
    // Only the exact spelling counts: small letters or blanks inside the braces leave the text as
    // it is.
    installTemplate("main.html", "A{{GROUPS_JSON}}B{{GROUPS_JSON}}C{{groups_json}}{{ GROUPS_JSON }}");
    app->groups = {};
    EXPECT_EQ(app->generateHTML(), "A[]B[]C{{groups_json}}{{ GROUPS_JSON }}");
    installTemplate("main.html", "no placeholder </script>");
    EXPECT_EQ(app->generateHTML(), "no placeholder </script>");
}

TEST_F(RenderTest, HostileTitlesCannotEndTheScriptElement) {
    installTemplate("main.html", "<script>const G = {{GROUPS_JSON}};</script>");
    app->groups = sampleLibrary();
    app->groups[0].edit().title = R"(</script><!--<script> "q" \ 🚀)";
    const std::string page = app->generateHTML();
    // The text before the value is 18 characters; starting at 17 keeps its last blank, which JSON
    // allows. The 10 at the end are ";</script>".
    const std::string inside = page.substr(17, page.size() - 17 - 10);
    EXPECT_EQ(inside.find('<'), std::string::npos) << inside;
    EXPECT_EQ(decodeLibrary(inside)->at(0)->title, app->groups[0]->title);
    EXPECT_NE(inside.find("🚀"), std::string::npos) << "emoji stays raw UTF-8";
    // The slash is escaped as well, and the title still decodes to the same text.
    EXPECT_NE(inside.find(R"(\/script>)"), std::string::npos);
}

TEST_F(RenderTest, MissingOrBadTemplateGivesTheErrorPage) {
    const std::string error = "<html><body><h1>Error: main.html not found</h1></body></html>";
    removeTemplate("main.html");
    EXPECT_EQ(app->generateHTML(), error);
    // The byte 0xff occurs nowhere in UTF-8, so the whole template is refused.
    installTemplate("main.html", "bad \xff bytes {{GROUPS_JSON}}");
    EXPECT_EQ(app->generateHTML(), error);
    // The name now leads to a path, but there is no file at it.
    fp.resources.paths["main.html"] = dir.file("gone.html");
    EXPECT_EQ(app->generateHTML(), error);
}

TEST_F(RenderTest, UnencodableLibraryRendersEmpty) {
    app->groups = sampleLibrary();
    app->groups[1].edit().links[0].payload = std::string(1, static_cast<char>(0xc3));
    EXPECT_EQ(app->generateHTML(), "<main>[]</main>");
}

TEST_F(RenderTest, TemplateIsReadAtEveryRender) {
    launchWith(std::string("[]"));
    EXPECT_EQ(mainView().loaded.back(), "<main>[]</main>");
    installTemplate("main.html", "v2 {{GROUPS_JSON}}");
    app->refreshWebView();
    EXPECT_EQ(mainView().loaded.back(), "v2 []");
}

TEST(FillTemplate, OnePassNeverRescansInsertedText) {
    // The value of {{A}} is itself a placeholder, so a second pass would wrongly turn it into b.
    const std::vector<Replacement> values = {{"{{A}}", "{{B}}"}, {"{{B}}", "b"}};
    // In "{{{A}}}" nothing matches at the first brace, so it is copied and the match begins at the
    // second, giving "{", "{{B}}" and "}". Unfinished placeholders at the end stay as text.
    const std::pair<std::string, std::string> cases[] = {
        {"{{A}}|{{B}}", "{{B}}|b"},
        {"{{{A}}}", "{{{B}}}"},
        {"{{", "{{"},
        {"x{{A", "x{{A"},
        {"", ""},
        {"{{A}}{{A}}", "{{B}}{{B}}"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(fillTemplate(text, values), expected) << text;
}

}  // namespace
}  // namespace vantarel::testing
