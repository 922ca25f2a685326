/*
 * Checks how links, groups and whole libraries are written as JSON text and read back. Write tests
 * compare the exact text, read tests start from text written by hand, and round trips join the
 * two, so an error that both directions share still shows. Reading and writing give an optional
 * that is empty when the input is refused, and a single bad member or byte refuses the whole
 * library. The tests share only constant text and helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "library/json_form.h"

namespace vantarel {
namespace {

const std::string kLink =
    R"({"id":"L","title":"t","icon":"i","color":"#000000","actionType":"Finder","payload":"p"})";

// The extra members follow the links list directly, so they must begin with a comma; an empty
// string leaves a group with only what is required.
std::string groupWith(const std::string& members) {
    return R"([{"id":"G","title":"T","x":1,"y":2,"links":[])" + members + "}]";
}

TEST(JsonWrite, GroupHasElevenMembersInOrderAndCompact) {
    // The fields are filled by position, so a change in the order of the struct's members would
    // shift these values.
    LinkGroup group{"G", "Title", -5, 7, 180, 250, "#1a202c", "#2d3748", "", false, {}};
    EXPECT_EQ(*encodeGroup(group),
              R"({"id":"G","title":"Title","x":-5,"y":7,"w":180,"h":250,"headerColor":"#1a202c",)"
              R"("bgColor":"#2d3748","icon":"","collapsed":false,"links":[]})");
    EXPECT_EQ(*encodeLibrary({}), "[]");
}

// Looks for the escaped title inside a whole written link, then reads that link back.
TEST(JsonWrite, StringsEscapeAsTheFormRequires) {
    struct Case {
        std::string title;
        std::string written;
        bool readsBack = true;
    };
    // A slash is written with a backslash before it, so a stored title cannot spell out a closing
    // script tag. The title with a zero byte gives its length, 5, since it would otherwise end
    // after "nul".
    const Case cases[] = {
        {"a/b", R"("a\/b")"},
        {"</script>", R"("<\/script>")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"line\nbreak\ttab", R"("line\nbreak\ttab")"},
        // Written escaped, but never read: no record may hold U+0000.
        {std::string("nul\0x", 5), R"("nul\u0000x")", false},
        {"\x1f", R"("\u001f")"},
        {"Képernyőfotó 🚀 ⚙️", "\"Képernyőfotó 🚀 ⚙️\""},
    };
    for (const auto& c : cases) {
        QuickLink link{"i", c.title, "", "", "", ""};
        const std::string json = *encodeLink(link);
        // The key before and the comma after pin both ends of the value, so extra text on either
        // side would not match.
        EXPECT_NE(json.find("\"title\":" + c.written + ","), std::string::npos) << json;
        const auto back = decodeLink(json);
        ASSERT_EQ(back.has_value(), c.readsBack) << c.written;
        if (back) {
            EXPECT_EQ(back->title, c.title) << "round trip of " << c.written;
        }
    }
}

TEST(JsonWrite, EachStyleWritesAStringItsOwnWay) {
    struct Case {
        std::string text;
        // The four forms of one text. Stored escapes the slash and keeps "<"; script writes "<" as
        // an escape too; ascii leaves the slash but escapes the apostrophe, DEL and whatever lies
        // outside ASCII; quoted is the ascii form with each backslash doubled and the outer quotes
        // left as they are.
        std::string stored, script, ascii, quoted;
    };
    // A character above U+FFFF takes two escapes in the ASCII forms: the rocket, U+1F680, becomes
    // d83d and de80.
    const Case cases[] = {
        {"a/b <i>", R"("a\/b <i>")", R"("a\/b \u003ci>")", R"("a/b \u003ci>")", R"("a/b \\u003ci>")"},
        {"it's \"x\" \\", R"("it's \"x\" \\")", R"("it's \"x\" \\")", R"("it\u0027s \"x\" \\")",
         R"("it\\u0027s \\"x\\" \\\\")"},
        {"tab\tnl\n\x7f", "\"tab\\tnl\\n\x7f\"", "\"tab\\tnl\\n\x7f\"", R"("tab\tnl\n\u007f")",
         R"("tab\\tnl\\n\\u007f")"},
        {"é ő 🚀", "\"é ő 🚀\"", "\"é ő 🚀\"", R"("\u00e9 \u0151 \ud83d\ude80")",
         R"("\\u00e9 \\u0151 \\ud83d\\ude80")"},
        {"\xe2\x80\xa8", "\"\xe2\x80\xa8\"", "\"\xe2\x80\xa8\"", R"("\u2028")", R"("\\u2028")"},
    };
    for (const auto& c : cases) {
        const std::pair<JsonStyle, std::string> styles[] = {{JsonStyle::Stored, c.stored},
                                                            {JsonStyle::Script, c.script},
                                                            {JsonStyle::AsciiScript, c.ascii},
                                                            {JsonStyle::QuotedAsciiScript, c.quoted}};
        for (const auto& [style, written] : styles) {
            std::string out;
            ASSERT_TRUE(appendJsonString(out, c.text, style));
            EXPECT_EQ(out, written) << "style " << static_cast<int>(style);
        }
        // the ASCII text reads back as the same string
        const auto back = decodeLink(R"({"id":"","title":)" + c.ascii +
                                     R"(,"icon":"","color":"","actionType":"","payload":""})");
        ASSERT_TRUE(back) << c.ascii;
        EXPECT_EQ(back->title, c.text);
    }
    std::string out;
    // C3 opens a two-byte sequence that never comes, so the append reports failure even though
    // "ok" before it is valid.
    EXPECT_FALSE(appendJsonString(out, "ok\xc3", JsonStyle::AsciiScript));
}

TEST(JsonWrite, InvalidUtf8FailsTheWrite) {
    // Covers a byte that UTF-8 does not use, sequences cut short after one and two bytes, and
    // three that have the right shape but stand for values UTF-8 forbids.
    for (std::string bad : {"\xff", "\xc3", "\xe2\x82", "\xed\xa0\x80" /* surrogate */,
                            "\xc0\xaf" /* overlong "/" */, "\xf4\x90\x80\x80" /* > U+10FFFF */}) {
        // The bad bytes come after valid text, so checking only the start of a string would miss
        // them.
        LinkGroup group{"G", "ok" + bad, 0, 0, 180, 250, "", "", "", false, {}};
        EXPECT_FALSE(encodeLibrary({group}).has_value()) << "accepted bytes of " << bad.size();
    }
}

TEST(JsonWrite, Int64LimitsRoundTrip) {
    // The largest value, 2^63 - 1, has no exact double, so a path through floating point would
    // change it. The width of 0 and height of -1 show that sizes are kept as given, not corrected.
    LinkGroup group{"G", "T", INT64_MIN, INT64_MAX, 0, -1, "", "", "", true, {}};
    auto back = decodeGroup(*encodeGroup(group));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, group);
}

// Null counts as absent for these members, while a required member that is null refuses the
// library.
TEST(JsonRead, OptionalGroupMembersTakeDefaultsWhenAbsentOrNull) {
    const std::string cases[] = {
        groupWith(""),
        groupWith(R"(,"w":null,"h":null,"headerColor":null,"bgColor":null,"icon":null,"collapsed":null)"),
    };
    for (const auto& json : cases) {
        auto library = decodeLibrary(json);
        ASSERT_TRUE(library) << json;
        const LinkGroup& g = library->at(0);
        EXPECT_EQ(g.w, 180);
        EXPECT_EQ(g.h, 250);
        EXPECT_EQ(g.headerColor, "#1a202c");
        EXPECT_EQ(g.bgColor, "#2d3748");
        EXPECT_EQ(g.icon, "");
        EXPECT_FALSE(g.collapsed);
    }
}

TEST(JsonRead, MembersFoundByKeyInAnyOrderAndUnknownOnesIgnored) {
    // The links come first and the id last, so a reader that relied on the written order would
    // fail here.
    auto library = decodeLibrary(
        R"([{"links":[],"extra":{"a":[1]},"y":2,"x":1,"collapsed":true,"title":"T","id":"G"}])");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->at(0)->x, 1);
    EXPECT_TRUE(library->at(0)->collapsed);
}

TEST(JsonRead, WholeLibraryFailsOnAnyBadMember) {
    // The numbers just past each end of the 64-bit range must be refused, not wrapped or clamped.
    // In the case with two groups the first is sound, yet nothing of it is returned.
    const std::string cases[] = {
        "",
        "{}",
        "[",
        "not json",
        R"("[]")",
        "[1]",
        R"([{"id":"G","title":"T","x":1,"y":2}])",                      // no links
        R"([{"id":"G","title":"T","x":1,"links":[]}])",                 // no y
        R"([{"id":null,"title":"T","x":1,"y":2,"links":[]}])",          // required null
        R"([{"id":"G","title":"T","x":10.5,"y":2,"links":[]}])",        // fraction
        R"([{"id":"G","title":"T","x":"10","y":2,"links":[]}])",        // digits as text
        R"([{"id":"G","title":"T","x":9223372036854775808,"y":2,"links":[]}])",  // 2^63
        R"([{"id":"G","title":"T","x":-9223372036854775809,"y":2,"links":[]}])",
        R"([{"id":"G","title":"T","x":1e30,"y":2,"links":[]}])",
        R"([{"id":5,"title":"T","x":1,"y":2,"links":[]}])",
        groupWith(R"(,"collapsed":0)"),
        groupWith(R"(,"w":"180")"),
        groupWith(R"(,"icon":7)"),
        R"([{"id":"G","title":"T","x":1,"y":2,"links":{}}])",
        R"([{"id":"G","title":"T","x":1,"y":2,"links":[{"id":"L","title":"t","icon":"i","color":"c","actionType":"a"}]}])",
        R"([{"id":"G","title":"T","x":1,"y":2,"links":[{"id":"L","title":"t","icon":"i","color":"c","actionType":"a","payload":null}]}])",
        R"([{"id":"G","title":"T","x":1,"y":2,"links":[]},{"id":"H"}])",  // 2nd group bad
        "[]x",
        "[\"\xff\"]",
    };
    for (const auto& json : cases) EXPECT_FALSE(decodeLibrary(json).has_value()) << json;
}

TEST(JsonRead, AcceptedShapes) {
    EXPECT_EQ(decodeLibrary("[]")->size(), 0u);
    // Blanks around the list are accepted, although other text after it, as in "[]x", is refused.
    EXPECT_EQ(decodeLibrary(" [ ] \n")->size(), 0u);
    // Two groups with one id do not refuse the library: the first keeps the id and the second is
    // given another, so that an id names one group.
    auto twins = decodeLibrary(R"([{"id":"S","title":"1","x":0,"y":0,"links":[]},)"
                               R"({"id":"S","title":"2","x":0,"y":0,"links":[]}])");
    ASSERT_TRUE(twins);
    EXPECT_EQ(twins->size(), 2u);
    EXPECT_EQ(twins->at(0)->id, "S");
    EXPECT_NE(twins->at(1)->id, "S") << "the second of two with one id gets a fresh one";
    // Both ends of the range must arrive exact. The width 120.0 is taken as 120 because its
    // fraction is zero, whereas 10.5 is refused.
    auto limits = decodeLibrary(
        R"([{"id":"G","title":"T","x":-9223372036854775808,"y":9223372036854775807,"w":120.0,"links":[]}])");
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->at(0)->x, INT64_MIN);
    EXPECT_EQ(limits->at(0)->y, INT64_MAX);
    EXPECT_EQ(limits->at(0)->w, 120);
    auto withLink = decodeLibrary(R"([{"id":"G","title":"T","x":1,"y":2,"links":[)" + kLink + "]}]");
    ASSERT_TRUE(withLink);
    EXPECT_EQ(withLink->at(0)->links.at(0).payload, "p");
    // Escapes are undone on reading, and the two halves d83d and de80 join into one character.
    EXPECT_EQ(decodeLink(R"({"id":"\u00e9\/\ud83d\ude80","title":"","icon":"","color":"","actionType":"","payload":""})")->id,
              "é/🚀");
}

TEST(JsonForm, ScriptSafeTextKeepsTheValue) {
    QuickLink link{"i", "<!--<script></script>", "", "", "", ""};
    const std::string safe = *encodeLink(link, JsonStyle::Script);
    // The escape for "<" stands for the same character in JSON, so the text changes but the title
    // read back does not.
    EXPECT_EQ(safe.find('<'), std::string::npos);
    EXPECT_EQ(decodeLink(safe)->title, link.title);
}

TEST(Records, CreationDefaultsAndFreshIdentifiers) {
    QuickLink link = makeLink("Only title");
    EXPECT_EQ(link.icon, "🔗");
    EXPECT_EQ(link.color, "#3b82f6");
    EXPECT_EQ(link.actionType, "Finder");
    EXPECT_EQ(link.payload, "");
    // 32 hex digits in groups of 8, 4, 4, 4 and 12, with four dashes between them, make 36
    // characters; the dashes fall at 8, 13, 18 and 23.
    ASSERT_EQ(link.id.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(link.id[i], '-');
    EXPECT_EQ(link.id[14], '4');  // version 4
    // Only capital hex digits are allowed, so a switch to lower case would fail here.
    EXPECT_EQ(link.id.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_NE(makeLink("x").id, makeLink("x").id);
    LinkGroup group = makeGroup("G", 1, 2);
    // These are the same values the reader fills in for absent members, so a change to one set of
    // defaults has to be made to the other.
    EXPECT_EQ(group.w, 180);
    EXPECT_EQ(group.h, 250);
    EXPECT_EQ(group.headerColor, "#1a202c");
    EXPECT_EQ(group.bgColor, "#2d3748");
    EXPECT_FALSE(group.collapsed);
    EXPECT_TRUE(group.links.empty());
}

}  // namespace
}  // namespace vantarel
