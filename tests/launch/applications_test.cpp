/*
 * Covers installed applications from the index to the board, and the links made from them or from
 * typed text. The index delivers a list, which is ordered, sent to the page in full once, and
 * after that only as differences until a new page is loaded. The page answers with ids or typed
 * text; the controller looks each id up in its index before it starts or adds anything, and
 * reports refusals as notices. The free functions for payload, order, difference and typed text
 * are tested first, then the controller that joins them.
 */
#include "launch/applications.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

InstalledApp entry(std::string id, std::string name, std::string generic = "",
                 std::vector<std::string> keywords = {}, std::string exec = "") {
    return {std::move(id), std::move(name), std::move(generic), std::move(keywords), std::move(exec)};
}

// The argument of every `window.name && name(…)` call the view evaluated.
std::vector<nlohmann::json> guardedCalls(const fake::FakeWebView& view, const std::string& name) {
    const std::string call = "window." + name + " && " + name + "(";
    std::vector<nlohmann::json> out;
    for (const auto& script : view.evaluated)
        if (script.rfind(call, 0) == 0)
            out.push_back(nlohmann::json::parse(script.substr(call.size(), script.size() - call.size() - 1)));
    return out;
}

std::vector<std::string> idsOf(const nlohmann::json& apps) {
    std::vector<std::string> ids;
    for (const auto& a : apps) ids.push_back(a["id"]);
    return ids;
}

TEST(ApplicationsPayload, EveryTextIsEscapedAndABrokenOneLeftOut) {
    // Brings together what could break out of a string or a script element: a quote, a closing
    // tag, a backslash, the line separator U+2028 and a character outside the basic plane.
    const std::string hostile = "\"</script><img src=x onerror=alert(1)>\\ \u2028 \U0001F680";
    // The second entry holds a byte that is not valid UTF-8. One such name must cost only its own
    // entry, not the whole list.
    const Applications apps{entry("we ird&?.desktop", hostile, "G\"en", {"k'1", hostile}, "ex\\ec"),
                            entry("broken.desktop", "bad \xff text"),
                            entry("plain.desktop", "Plain")};
    const std::string script = setApplicationsScript(apps);
    EXPECT_EQ(script.find('<'), std::string::npos) << "no text can end a script element";
    const std::string prefix = "window.setApplications && setApplications(";
    ASSERT_EQ(script.rfind(prefix, 0), 0u);
    // Parsing the argument back shows that the escapes change only the spelling: the page receives
    // the same text that went in.
    const auto sent = nlohmann::json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["name"], hostile);
    EXPECT_EQ(sent[0]["generic"], "G\"en");
    EXPECT_EQ(sent[0]["keywords"], nlohmann::json({"k'1", hostile}));
    EXPECT_EQ(sent[0]["exec"], "ex\\ec");
    // The id becomes one path segment of the icon address. The space, "&" and "?" are
    // percent-encoded, since a bare "?" would start a query and cut the id short; the dot stays.
    EXPECT_EQ(sent[0]["icon"], "vantarel-icon://app/we%20ird%26%3F.desktop");
    EXPECT_EQ(sent[1]["id"], "plain.desktop");

    // The change holds the broken and the plain entry as upserts and one removed id. The broken
    // entry is left out here as well, so both scripts treat text that cannot be encoded alike.
    const std::string change = changeApplicationsScript({{apps[1], apps[2]}, {"gone\".desktop"}});
    const std::string changePrefix = "window.changeApplications && changeApplications(";
    const auto body = nlohmann::json::parse(change.substr(changePrefix.size(), change.size() - changePrefix.size() - 1));
    EXPECT_EQ(idsOf(body["upsert"]), std::vector<std::string>{"plain.desktop"});
    EXPECT_EQ(body["remove"], nlohmann::json({"gone\".desktop"}));
}

// Entry a is equal in both lists and is not mentioned. Entry b keeps its id but gains a generic
// name, so it counts as an upsert, the same as the new d; c is missing from the second list, so
// only its id is sent.
TEST(ApplicationsChange, OnlyWhatDiffers) {
    const Applications before{entry("a.desktop", "A"), entry("b.desktop", "B"), entry("c.desktop", "C")};
    const Applications after{entry("a.desktop", "A"), entry("b.desktop", "B", "now with a generic name"),
                             entry("d.desktop", "D")};
    const auto change = applicationsChange(before, after);
    EXPECT_EQ(change.upsert, (Applications{after[1], after[2]}));
    EXPECT_EQ(change.remove, std::vector<std::string>{"c.desktop"});
    EXPECT_TRUE(applicationsChange(after, after).empty());
}

TEST(ApplicationsOrder, ByFoldedNameThenIdAndEachIdOnce) {
    // Folding drops case and accent, so "écran" and "Ecran" compare equal and the ids decide:
    // a.desktop comes before z.desktop. "Zoo" follows them. The second z.desktop is dropped, even
    // though its name would sort elsewhere.
    Applications apps{entry("z.desktop", "écran"), entry("b.desktop", "Zoo"), entry("a.desktop", "Ecran"),
                      entry("z.desktop", "duplicate")};
    orderApplications(apps);
    std::vector<std::string> ids;
    for (const auto& a : apps) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a.desktop", "z.desktop", "b.desktop"}));
    EXPECT_EQ(apps[1].name, "écran") << "the first entry of an id stays";
}

TEST(TypedLink, AddressesPathsAndTheRest) {
    struct Case {
        std::string typed;
        std::string type;  // empty: refused
        std::string payload;
        std::string title;
    };
    // Among the refused: a lone word, although localhost with a port passes; a plain number such
    // as 1.5, although it has a dot; an empty host label; a label that starts with a hyphen; and
    // paths with a line break or a NUL inside. The NUL case gives its length, 8, because the
    // literal would otherwise end after /tmp/a and be accepted.
    for (const auto& c : std::vector<Case>{
             {"example.com", "Chrome", "https://example.com", "example.com"},
             {"  docs.example.org:8080/a?b=c  ", "Chrome", "https://docs.example.org:8080/a?b=c", "docs.example.org"},
             {"localhost:3000", "Chrome", "https://localhost:3000", "localhost"},
             {"HTTP://Example.com/x", "Chrome", "HTTP://Example.com/x", "Example.com"},
             {"https://example.com/a", "Chrome", "https://example.com/a", "example.com"},
             {"/home/me/notes/", "Finder", "/home/me/notes/", "notes"},
             {"~/Projects", "Finder", "~/Projects", "Projects"},
             {"~", "Finder", "~", "~"},
             {"/", "Finder", "/", "/"},
             {"file:///tmp/a%20b", "Finder", "file:///tmp/a%20b", "a%20b"},
             {"firefox", "", "", ""},
             {"hello world", "", "", ""},
             {"1.5", "", "", ""},
             {"version 2.0.1", "", "", ""},
             {"mailto:me@example.com", "", "", ""},
             {"https://", "", "", ""},
             {"example..com", "", "", ""},
             {"-x.com", "", "", ""},
             {"   ", "", "", ""},
             {"/tmp/a\nrm -rf ~", "", "", ""},
             {std::string("/tmp/a\0b", 8), "", "", ""},
         }) {
        const auto link = typedLink(c.typed);
        if (c.type.empty()) {
            // The message reads the payload only if there is a link, because it is also built from
            // the empty result.
            EXPECT_FALSE(link) << c.typed << " -> " << (link ? link->payload : "");
            continue;
        }
        ASSERT_TRUE(link) << c.typed;
        EXPECT_EQ(link->actionType, c.type) << c.typed;
        EXPECT_EQ(link->payload, c.payload) << c.typed;
        EXPECT_EQ(link->title, c.title) << c.typed;
        EXPECT_EQ(link->icon, "") << "the automatic icon shows";
    }
}

// The controller with the fake's index.
class ApplicationsTest : public AppTest {
protected:
    // Given with Zed first, so that a list arriving with Firefox first proves it was ordered on
    // the way.
    const Applications installed{entry("org.example.Zed.desktop", "Zed Editor", "Text Editor", {"code"}, "zed"),
                                 entry("firefox-esr.desktop", "Firefox ESR", "Web Browser", {"www"}, "firefox-esr")};
    void SetUp() override {
        launchWith(sampleLibrary());
        // Installed after the launch, so the list reaches a board that is already up, by way of
        // the index's watch.
        fp.appIndex.install(installed);
    }
    std::vector<nlohmann::json> sets() { return guardedCalls(mainView(), "setApplications"); }
    std::vector<nlohmann::json> changes() { return guardedCalls(mainView(), "changeApplications"); }
    // Takes the newest scores sent, so at least one call must have been made before it is used.
    nlohmann::json lastScores() { return guardedCalls(mainView(), "setLaunchScores").back(); }
};

TEST_F(ApplicationsTest, TheBoardGetsThemOnceThenOnlyChangesAndAgainOnANewPage) {
    EXPECT_EQ(fp.appIndex.watches, 1);
    ASSERT_EQ(sets().size(), 1u);
    // Ordered by name: "Firefox ESR" before "Zed Editor".
    EXPECT_EQ(idsOf(sets()[0]), (std::vector<std::string>{"firefox-esr.desktop", "org.example.Zed.desktop"}));
    fp.appIndex.install(installed);
    EXPECT_TRUE(changes().empty()) << "nothing changed, nothing sent";
    // One list that drops Zed, keeps Firefox and brings a new entry; Firefox must not appear in
    // the change.
    fp.appIndex.install({installed[1], entry("new.desktop", "New")});
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(idsOf(changes()[0]["upsert"]), std::vector<std::string>{"new.desktop"});
    EXPECT_EQ(changes()[0]["remove"], nlohmann::json({"org.example.Zed.desktop"}));
    // A new page knows nothing of what the old one was sent, so it needs the full list again, and
    // that is sent once the page reports itself ready. The list is the current one, with the new
    // entry and without Zed.
    app->refreshWebView();
    app->boardPageReady();
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(idsOf(sets()[1]), (std::vector<std::string>{"firefox-esr.desktop", "new.desktop"}));
    EXPECT_EQ(fp.appIndex.watches, 1) << "one index for the program's life";
}

TEST_F(ApplicationsTest, LaunchAppStartsAsAnAppLinkAndCountsAsUsed) {
    // The message names the entry's file, while the launch step gets the name without ".desktop",
    // the same form an App link stores as its payload.
    postBoard(R"({"action":"launchApp","appId":"firefox-esr.desktop"})");
    ASSERT_EQ(fp.launcher.launches.size(), 1u);
    const auto& step = fp.launcher.launches[0].steps.at(0);
    EXPECT_EQ(step.kind, platform::LaunchStep::Kind::AppByName);
    EXPECT_EQ(step.target, "firefox-esr");
    // Scores of applications carry "app:" before the id, which keeps them apart from link ids in
    // the same map.
    EXPECT_GT(lastScores().value("app:firefox-esr.desktop", 0.0), 0);
    // A link run later keeps the application's runs.
    postBoard(R"({"action":"click","linkId":"a1"})");
    EXPECT_GT(lastScores().value("app:firefox-esr.desktop", 0.0), 0);
    EXPECT_GT(lastScores().value("a1", 0.0), 0);
    // Gone from the index: its runs go at the next launch.
    fp.appIndex.install({installed[0]});
    postBoard(R"({"action":"click","linkId":"a1"})");
    EXPECT_FALSE(lastScores().contains("app:firefox-esr.desktop"));
}

TEST_F(ApplicationsTest, LaunchFailuresAndUnknownIdsAreTold) {
    // The application is known here and only its start fails, so the notice carries its display
    // name and the launcher's own message.
    fp.launcher.failWith = "It crashed at once";
    postBoard(R"({"action":"launchApp","appId":"firefox-esr.desktop"})");
    ASSERT_EQ(boardNotices().size(), 1u);
    EXPECT_NE(boardNotices()[0]["title"].get<std::string>().find("Firefox ESR"), std::string::npos);
    EXPECT_EQ(boardNotices()[0]["detail"], "It crashed at once");
    EXPECT_FALSE(lastScores().contains("app:firefox-esr.desktop")) << "a failed start does not count";

    // Counted after the failed start, so whatever that one recorded is left out of the comparison.
    // Neither an unknown id nor a path to a program may reach the launcher, since both fail the
    // lookup in the index.
    const std::size_t launches = fp.launcher.launches.size();
    for (const char* body : {R"({"action":"launchApp","appId":"not-installed.desktop"})",
                             R"({"action":"launchApp","appId":"/usr/bin/rm"})"}) {
        postBoard(body);
        EXPECT_NE(boardNotices().back()["detail"].get<std::string>().find("No installed application"),
                  std::string::npos);
    }
    EXPECT_EQ(fp.launcher.launches.size(), launches) << "only ids of the index start";
}

TEST_F(ApplicationsTest, MembersOfTheWrongKindDropTheMessage) {
    // Both are taken before the messages, as the test is that nothing moves: a malformed message
    // starts nothing, adds nothing and raises no notice. That sets it apart from a well-formed one
    // with an unknown id, which is answered with a notice.
    const Library before = app->groups;
    const std::size_t notices = boardNotices().size();
    // Members missing, a number for the id, null for the group, and a list where text is expected.
    for (const char* body : {R"({"action":"launchApp"})", R"({"action":"launchApp","appId":7})",
                             R"({"action":"addApp","appId":"firefox-esr.desktop"})",
                             R"({"action":"addApp","appId":"firefox-esr.desktop","groupId":null})",
                             R"({"action":"addTyped","text":["example.com"],"groupId":"A"})",
                             R"({"action":"addTyped","groupId":"A"})"}) {
        postBoard(body);
    }
    EXPECT_TRUE(fp.launcher.launches.empty());
    EXPECT_EQ(app->groups, before);
    EXPECT_EQ(boardNotices().size(), notices);
}

TEST_F(ApplicationsTest, AddAppAndAddTypedAddOneLinkEachAndUndoTakesItBack) {
    postBoard(R"({"action":"addApp","appId":"org.example.Zed.desktop","groupId":"B"})");
    // Kept as a mark between the first add and the next two, for checking where the undo steps
    // stop.
    const Library afterApp = app->groups;
    ASSERT_EQ(app->groups[1]->links.size(), 2u);
    // A copy, as the group's links change again further down.
    const QuickLink added = app->groups[1]->links[1];
    EXPECT_EQ(added.title, "Zed Editor");
    EXPECT_EQ(added.actionType, "App");
    EXPECT_EQ(added.payload, "org.example.Zed");
    EXPECT_EQ(added.icon, "");
    // The store must have finished its writes before it is read back, or the comparison could see
    // the older bytes.
    fp.preferences.waitForWrites();
    EXPECT_EQ(stored(), app->groups) << "saved";
    app->boardPageReady();  // the new page shows the notice
    ASSERT_FALSE(boardNotices().empty());
    EXPECT_EQ(boardNotices().back()["title"], "Added \u201CZed Editor\u201D to \u201CBeta\u201D");
    EXPECT_EQ(boardNotices().back()["action"]["label"], "Undo");

    postBoard(R"({"action":"addTyped","text":"  example.org/docs ","groupId":"A"})");
    ASSERT_EQ(app->groups[0]->links.size(), 4u);
    EXPECT_EQ(app->groups[0]->links[3].actionType, "Chrome");
    EXPECT_EQ(app->groups[0]->links[3].payload, "https://example.org/docs");
    postBoard(R"({"action":"addTyped","text":"~/Music","groupId":"A"})");
    EXPECT_EQ(app->groups[0]->links[4].actionType, "Finder");

    // Three links were added, one step each. Two undos take back the Music folder and then the web
    // address, which leaves the state after Zed was added; the third removes Zed and returns to
    // the sample.
    postBoard(R"({"action":"undo"})");
    postBoard(R"({"action":"undo"})");
    EXPECT_EQ(app->groups, afterApp);
    postBoard(R"({"action":"undo"})");
    EXPECT_EQ(app->groups, sampleLibrary());
}

// Each body is well formed but cannot be carried out: an unknown application, text that is no
// address or path, or a group that does not exist. The last pair uses input that would otherwise
// be accepted, so the group alone is the cause.
TEST_F(ApplicationsTest, RefusedAddsChangeNothingAndSayWhy) {
    struct Case {
        const char* body;
        const char* inDetail;
    };
    for (const auto& c : std::vector<Case>{
             {R"({"action":"addApp","appId":"nope.desktop","groupId":"A"})", "No installed application"},
             {R"({"action":"addApp","appId":"firefox-esr.desktop","groupId":"gone"})", "group was removed"},
             {R"({"action":"addTyped","text":"just some words","groupId":"A"})", "neither a web address"},
             {R"({"action":"addTyped","text":"example.com","groupId":"gone"})", "group was removed"},
         }) {
        postBoard(c.body);
        // The library is not reset between rounds, so one wrong add would also fail the cases
        // after it.
        EXPECT_EQ(app->groups, sampleLibrary()) << c.body;
        ASSERT_FALSE(boardNotices().empty());
        EXPECT_NE(boardNotices().back()["detail"].get<std::string>().find(c.inDetail), std::string::npos)
            << c.body << ": " << boardNotices().back()["detail"];
    }
}

}  // namespace
}  // namespace vantarel::testing
