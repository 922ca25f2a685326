#include <nlohmann/json.hpp>

#include "board/notice.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// The JSON argument of a page call such as `setHealth({...})`.
nlohmann::json argumentOf(const std::string& script, const std::string& function) {
    EXPECT_EQ(script.rfind(function + "(", 0), 0u) << script;
    EXPECT_EQ(script.back(), ')');
    return nlohmann::json::parse(script.substr(function.size() + 1, script.size() - function.size() - 2));
}

TEST(NoticeScript, CarriesAnyTextAsPlainAsciiData) {
    const Notice notice{Notice::Kind::Error, "</script><b>\u2028", std::string("bad \xff byte\nline")};
    const std::string script = noticeScript(notice);
    for (unsigned char c : script) EXPECT_LT(c, 0x80) << script;
    const auto body = argumentOf(script, "showNotice");
    EXPECT_EQ(body["kind"], "error");
    EXPECT_EQ(body["title"], "</script><b>\u2028");
    EXPECT_EQ(body["detail"], "bad \uFFFD byte\nline");
    EXPECT_EQ(argumentOf(noticeScript({Notice::Kind::Info, "t", ""}), "showNotice")["kind"], "info");
}

class LinkHealthTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    std::vector<nlohmann::json> healthCalls() { return pageCalls(mainView(), "setHealth"); }
};

TEST_F(LinkHealthTest, ChecksRunAwayFromTheMainQueueAndMarkTheBoard) {
    fp.healthChecker.probe.paths = {};  // "/tmp" of link a1 is missing
    fp.healthChecker.probe.commands = {"echo", "top"};
    postBoard(R"({"action":"checkHealth"})");  // runs the queue: the links are copied
    EXPECT_EQ(fp.healthChecker.started, 1);
    EXPECT_TRUE(healthCalls().empty()) << "nothing is decided on the main thread";

    fp.healthChecker.runPending();
    fp.mainQueue.drain();
    ASSERT_EQ(healthCalls().size(), 1u);
    const auto marks = healthCalls()[0];
    EXPECT_EQ(marks.size(), 1u) << marks;
    EXPECT_NE(marks.value("a1", "").find("/tmp"), std::string::npos) << marks;
}

TEST_F(LinkHealthTest, RequestsWhileOneRunsMakeOneMoreRunAfterIt) {
    app->checkLinkHealth();
    app->checkLinkHealth();
    app->checkLinkHealth();
    fp.mainQueue.drain();
    EXPECT_EQ(fp.healthChecker.started, 1);
    // The library changes meanwhile: the running check has its own copy.
    app->groups.clear();
    fp.healthChecker.runPending();
    fp.mainQueue.drain();
    EXPECT_EQ(fp.healthChecker.started, 2) << "one more run for the requests that waited";
    fp.healthChecker.runPending();
    fp.mainQueue.drain();
    EXPECT_EQ(fp.healthChecker.started, 2);
    ASSERT_EQ(healthCalls().size(), 2u);
    EXPECT_FALSE(healthCalls()[0].empty());
    EXPECT_TRUE(healthCalls()[1].empty()) << "marks are cleared";
}

// Each show of the window asks again; the page gets marks only when they
// differ from what it holds, and a new page (after any change) gets them anew.
TEST_F(LinkHealthTest, OnlyMarksThePageDoesNotHoldAreSent) {
    fp.healthChecker.probe.commands = {"echo", "top"};
    const auto check = [&] {
        postBoard(R"({"action":"checkHealth"})");
        fp.healthChecker.runPending();
        fp.mainQueue.drain();
    };
    check();
    check();
    ASSERT_EQ(healthCalls().size(), 1u) << "the same marks again";
    fp.healthChecker.probe.paths = {"/tmp"};
    check();
    ASSERT_EQ(healthCalls().size(), 2u) << "a1 is startable now";
    EXPECT_TRUE(healthCalls()[1].empty());
    app->refreshWebView();  // a new page, which asks as soon as it is up
    check();
    ASSERT_EQ(healthCalls().size(), 3u) << "the new page holds no marks";
    EXPECT_TRUE(healthCalls()[2].empty());
}

// A big library is copied in slices, with other queued work running between them.
TEST_F(LinkHealthTest, ABigLibraryIsCopiedInSlicesBetweenOtherWork) {
    app->groups.assign(30, app->groups[0]);  // 30 x 3 links
    for (std::size_t g = 0; g < app->groups.size(); ++g)
        for (std::size_t l = 0; l < app->groups[g]->links.size(); ++l)
            app->groups[g].edit().links[l].id = "g" + std::to_string(g) + "l" + std::to_string(l);
    app->groups.resize(400, app->groups.back());  // 1,200 links: more than one slice
    app->checkLinkHealth();
    int slices = 0;
    while (!fp.mainQueue.tasks.empty()) {
        auto task = std::move(fp.mainQueue.tasks.front());
        fp.mainQueue.tasks.pop_front();
        task();
        ++slices;
    }
    EXPECT_GE(slices, 2) << "the copy was spread over the queue";
    EXPECT_EQ(fp.healthChecker.started, 1);
    fp.healthChecker.probe.commands = {"echo", "top"};
    fp.healthChecker.runPending();
    fp.mainQueue.drain();
    ASSERT_EQ(healthCalls().size(), 1u);
    EXPECT_TRUE(healthCalls()[0].contains("g29l0")) << "every slice was checked";
}

}  // namespace
}  // namespace vantarel::testing
