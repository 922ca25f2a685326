/*
 * Tests LaunchHistory, which keeps the times of runs per link id and scores an id by how often and
 * how lately it ran. The current time is passed in as seconds, so the results do not depend on the
 * clock.
 */
#include <gtest/gtest.h>

#include "launch/launch_history.h"

namespace vantarel::testing {
namespace {

constexpr std::int64_t kDay = 24 * 60 * 60;
constexpr std::int64_t kNow = 1'800'000'000;

TEST(LaunchHistory, OftenAndLatelyRankAboveRarelyAndLongAgo) {
    LaunchHistory history;
    history.record("old", kNow - 200 * kDay);
    history.record("old", kNow - 150 * kDay);
    history.record("recent", kNow - kDay);
    history.record("often", kNow - 10 * kDay);
    history.record("often", kNow - 9 * kDay);
    history.record("often", kNow - 8 * kDay);
    EXPECT_EQ(history.score("never", kNow), 0);
    EXPECT_GT(history.score("recent", kNow), history.score("old", kNow));
    EXPECT_GT(history.score("often", kNow), history.score("recent", kNow));
    EXPECT_GT(history.score("old", kNow), 0) << "long ago still counts a little";
}

TEST(LaunchHistory, KeepsTheLastRunsOnlyAndSurvivesARoundTrip) {
    LaunchHistory history;
    // Run i is 25 - i days old, so the ages go from 25 days down to 1.
    for (int i = 0; i < 25; ++i) history.record("a", kNow - (25 - i) * kDay);
    history.record("b", kNow);
    const auto back = LaunchHistory::decode(history.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scores(kNow), history.scores(kNow));
    // Ten runs, the newest: 1..10 days old.
    EXPECT_EQ(history.score("a", kNow), 3 * 100 + 7 * 70);
}

TEST(LaunchHistory, ForgetsRemovedLinks) {
    LaunchHistory history;
    history.record("a", kNow);
    history.record("b", kNow);
    // The result tells whether anything was dropped; "c", which has no runs, makes no difference.
    EXPECT_FALSE(history.keepOnly({"a", "b", "c"}));
    EXPECT_TRUE(history.keepOnly({"b"}));
    EXPECT_EQ(history.score("a", kNow), 0);
    EXPECT_GT(history.score("b", kNow), 0);
}

TEST(LaunchHistory, RefusesWhatItDidNotWrite) {
    for (const char* text : {"", "[]", "{}", R"({"runs":[]})", R"({"runs":{"a":"x"}})",
                             R"({"runs":{"a":[1.5]}})", "{\"runs\":{\"a\":[1]"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(LaunchHistory::decode(text));
    }
    // A history without runs is valid, unlike text without the "runs" object.
    EXPECT_TRUE(LaunchHistory::decode(R"({"runs":{}})"));
}

}  // namespace
}  // namespace vantarel::testing
