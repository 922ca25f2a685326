// A dialog save over what a record may hold is told in the dialog and saves
// nothing; a message member holding U+0000 counts as missing.
#include <functional>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Only title and payload vary, so a refusal can be traced to one of them. The dump writes U+0000
// as an escape inside the JSON string, so a value that holds one still arrives as valid JSON and
// is judged by the program, not by the parser.
std::string linkBody(const char* action, const std::string& title, const std::string& payload) {
    return nlohmann::json{{"action", action}, {"title", title}, {"icon", "i"}, {"color", "#3b82f6"},
                          {"actionType", "Shell"}, {"payload", payload}}
        .dump();
}
std::string groupBody(const std::string& title, const std::string& icon = "") {
    return nlohmann::json{{"action", "saveGroup"}, {"title", title}, {"headerColor", "#1a202c"},
                          {"bgColor", "#2d3748"}, {"icon", icon}}
        .dump();
}
// Counts pieces, not bytes: 4,096 times "é" is 8,192 bytes of UTF-8. That gap lets the cases tell
// a limit in characters from one in bytes.
std::string repeated(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class FieldErrorsTest : public AppTest {
protected:
    void SetUp() override { launchWith(sampleLibrary()); }
    // The calls the dialog page was asked to make to show a field's error.
    std::string shownErrors() {
        std::string calls;
        for (const auto& script : dialogView()->evaluated)
            if (script.rfind("showFieldError(", 0) == 0) calls += script;
        return calls;
    }
};

TEST_F(FieldErrorsTest, TooLongIsToldInTheDialogAndNothingIsSaved) {
    // The refused cases stand one character over a limit, at 4,097 or 65,537, and the last two
    // stand exactly on it. A title of 4,096 rockets takes 16,384 bytes in UTF-8 and 8,192 units in
    // UTF-16, yet must save, so the limit counts code points.
    const struct {
        const char* name;
        std::function<void(AppDelegate&)> open;
        std::string body;
        std::string shown;  // empty: saved, no error
    } cases[] = {
        {"editTitle", [](AppDelegate& a) { a.showEditDialog("A", "a1"); },
         linkBody("save", std::string(4097, 't'), "p"),
         "showFieldError('title', 'At most 4,096 characters can be saved here.')"},
        {"addPayload", [](AppDelegate& a) { a.showAddDialog("A"); },
         linkBody("save", "T", std::string(65537, 'p')),
         "showFieldError('payload', 'At most 65,536 characters can be saved here.')"},
        {"duplicatePayload", [](AppDelegate& a) { a.showEditDialog("A", "a1"); },
         linkBody("duplicate", "T", repeated("ő", 65537)),
         "showFieldError('payload', 'At most 65,536 characters can be saved here.')"},
        {"groupTitle", [](AppDelegate& a) { a.showEditGroupDialog("B"); },
         groupBody(repeated("é", 4097)),
         "showFieldError('title', 'At most 4,096 characters can be saved here.')"},
        {"atTheLimits", [](AppDelegate& a) { a.showEditDialog("A", "a1"); },
         linkBody("save", repeated("🚀", 4096), repeated("ő", 65536)), ""},
        {"groupAtTheLimit", [](AppDelegate& a) { a.showAddGroupDialog(); },
         groupBody(repeated("é", 4096)), ""},
    };
    for (const auto& c : cases) {
        // The cases that save change the library, so each round starts again from the sample.
        app->groups = sampleLibrary();
        c.open(*app);
        // Read after the dialog is open, so the difference below belongs to the posted message
        // alone.
        const int writes = fp.preferences.writes;
        postDialog(c.body);
        if (c.shown.empty()) {
            EXPECT_EQ(fp.preferences.writes, writes + 1) << c.name;
            EXPECT_FALSE(app->dialogWindow) << c.name;
            continue;
        }
        ASSERT_TRUE(app->dialogWindow) << c.name << ": the dialog stays open";
        EXPECT_EQ(shownErrors(), c.shown) << c.name;
        EXPECT_EQ(app->groups, sampleLibrary()) << c.name;
        EXPECT_EQ(fp.preferences.writes, writes) << c.name;
        // A refused save leaves its dialog up; it has to go before the next case opens its own.
        app->cancelDialog();
    }
}

// Pages refuse U+0000 themselves; a message that still holds one does nothing.
TEST_F(FieldErrorsTest, AMemberHoldingNulCountsAsMissing) {
    // The length is given because a plain literal would end at the NUL and become "a1", the id of
    // a real link, and the delete would then be a proper one.
    const std::string nul("a1\0", 3);
    postBoard(nlohmann::json{{"action", "deleteLinkDirect"}, {"groupId", "A"}, {"linkId", nul}}.dump());
    postBoard(nlohmann::json{{"action", "deleteGroup"}, {"groupId", std::string("A\0", 2)}}.dump());
    postBoard(nlohmann::json{{"action", std::string("redo\0", 5)}}.dump());
    EXPECT_TRUE(fp.modal.alerts.empty());
    app->showEditDialog("A", "a1");
    // Nine characters, the NUL and nine more make 19. Cut at the NUL, the payload would be a valid
    // command and would be saved.
    postDialog(linkBody("save", "T", std::string("echo safe\0; touch x", 19)));
    postDialog(groupBody("G", std::string("\0", 1)));
    EXPECT_EQ(app->groups, sampleLibrary());
    EXPECT_EQ(fp.preferences.writes, 0);
    EXPECT_TRUE(app->dialogWindow);
}

}  // namespace
}  // namespace vantarel::testing
