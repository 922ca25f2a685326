// The colour rule, over the table the pages are checked against too
// (tests/pages/colours.test.mjs).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "library/colours.h"

namespace vantarel {
namespace {

// The path comes from the build. If the file cannot be read or is not JSON, parse throws and the
// test fails.
nlohmann::json colourCases() {
    std::ifstream in(VANTAREL_COLOUR_CASES);
    return nlohmann::json::parse(in);
}

TEST(Colours, OnlyPlainColoursPass) {
    const auto cases = colourCases();
    // Without a least count, an emptied table would let the loops pass with nothing checked.
    ASSERT_GT(cases.at("plain").size(), 150u);
    for (const auto& c : cases.at("plain"))
        EXPECT_TRUE(isPlainColour(c.get<std::string>())) << c;
    ASSERT_GT(cases.at("refused").size(), 20u);
    for (const auto& c : cases.at("refused"))
        EXPECT_FALSE(isPlainColour(c.get<std::string>())) << c;
}

TEST(Colours, TheBoardShowsTheFallbackForAnyOther) {
    const std::string fallback = "#2d3748";
    EXPECT_EQ(shownColour("#ABCDEF", fallback), "#ABCDEF");
    EXPECT_EQ(shownColour("teal", fallback), "teal");
    EXPECT_EQ(shownColour("", fallback), "") << "no colour stays no colour";
    // A value that is refused is replaced whole; no part of it is kept.
    EXPECT_EQ(shownColour("var(--x, url(http://127.0.0.1:9/x))", fallback), fallback);
}

}  // namespace
}  // namespace vantarel
