#include "library/store.h"

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using StoreTest = AppTest;

TEST_F(StoreTest, FirstStartStoresTheExampleLibrary) {
    launchWith(std::string{});
    ASSERT_EQ(app->groups.size(), 4u);
    const char* titles[] = {"VSCode", "Servers", "Segédappok", "Munka"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(app->groups[i].title, titles[i]);
        EXPECT_EQ(app->groups[i].links.size(), 4u);
    }
    EXPECT_EQ(stored(), app->groups);  // identifiers included
    EXPECT_EQ(app->groups[1].links[1].icon, "🗄️");
    EXPECT_EQ(app->groups[3].links[3].payload, "~/Documents/Notes");
    EXPECT_TRUE(fp.preferences.keptAside.empty());
}

TEST_F(StoreTest, SecondStartReadsTheSavedLibraryBack) {
    launchWith(std::string{});
    const Library first = app->groups;
    fake::FakePlatform again;
    again.preferences.values = fp.preferences.values;
    auto second = std::make_shared<AppDelegate>(again.platform);
    second->loadData();
    EXPECT_EQ(second->groups, first);
    EXPECT_EQ(again.preferences.writes, 0);
}

TEST_F(StoreTest, StoredEmptyLibraryStaysEmpty) {
    launchWith("[]");
    EXPECT_TRUE(app->groups.empty());
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.values[kLibraryKey]).value, "[]");
}

TEST_F(StoreTest, UnreadableValueIsKeptAsideThenReplaced) {
    struct Case {
        const char* name;
        fake::PrefValue value;
    };
    const Case cases[] = {
        {"not json", fake::Bytes{"{{{ definitely not json"}},
        {"a string instead of data", std::string("[]")},
        {"truncated", fake::Bytes{R"([{"id":"G","title":"T","x":1,"y":2,"links":[)"}},
    };
    for (const auto& c : cases) {
        fake::FakePlatform p;
        p.preferences.values[kLibraryKey] = c.value;
        auto delegate = std::make_shared<AppDelegate>(p.platform);
        delegate->loadData();
        EXPECT_EQ(delegate->groups.size(), 4u) << c.name;
        ASSERT_EQ(p.preferences.keptAside.size(), 1u) << c.name;
        EXPECT_EQ(p.preferences.keptAside.begin()->second, c.value) << c.name;
        auto bytes = p.preferences.dataForKey(kLibraryKey);
        ASSERT_TRUE(bytes) << c.name;
        EXPECT_EQ(*decodeLibrary(*bytes), delegate->groups) << c.name;
    }
}

TEST_F(StoreTest, GroupWithoutSizeIsWrittenBackWhole) {
    launchWith(R"([{"id":"G","title":"T","x":1,"y":2,"links":[]}])");
    app->moveGroup("G", 3, 4);
    EXPECT_EQ(std::get<fake::Bytes>(fp.preferences.values[kLibraryKey]).value,
              R"([{"id":"G","title":"T","x":3,"y":4,"w":180,"h":250,"headerColor":"#1a202c",)"
              R"("bgColor":"#2d3748","icon":"","collapsed":false,"links":[]}])");
}

TEST_F(StoreTest, UnencodableLibraryLeavesThePreviousSave) {
    launchWith(sampleLibrary());
    const auto before = fp.preferences.values[kLibraryKey];
    app->groups[0].title = "bad \xff";
    app->saveData();
    EXPECT_EQ(fp.preferences.values[kLibraryKey], before);
    EXPECT_EQ(app->groups[0].title, "bad \xff");
}

TEST_F(StoreTest, ExampleLibrariesDifferOnlyInIdentifiers) {
    Library one = app->defaultGroups();
    Library two = app->defaultGroups();
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_NE(one[i].id, two[i].id);
        EXPECT_NE(one[i].links[0].id, two[i].links[0].id);
        two[i].id = one[i].id;
        for (std::size_t k = 0; k < one[i].links.size(); ++k) two[i].links[k].id = one[i].links[k].id;
    }
    EXPECT_EQ(one, two);
    EXPECT_TRUE(app->groups.empty());
}

}  // namespace
}  // namespace vantarel::testing
