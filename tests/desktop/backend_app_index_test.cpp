// The index of installed applications against the stand-ins of the private
// data folder: what it lists, in the user's language, and that it follows
// entries coming and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "backend_test_support.h"
#include "desktop_sandbox.h"
#include "platform/gtk/gtk_app_index.h"

using vantarel::platform::InstalledApp;
using namespace backend_test;

namespace {

std::vector<std::string> idsOf(std::vector<InstalledApp> apps) {
    std::vector<std::string> ids;
    for (const auto& app : apps) ids.push_back(app.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

const InstalledApp* byId(const std::vector<InstalledApp>& apps, const std::string& id) {
    for (const auto& app : apps)
        if (app.id == id) return &app;
    return nullptr;
}

// The language the user reads, for as long as it lives.
class Language {
public:
    explicit Language(const char* language) {
        if (const char* was = g_getenv("LANGUAGE")) before_ = was;
        g_setenv("LANGUAGE", language, TRUE);
    }
    ~Language() {
        if (before_) g_setenv("LANGUAGE", before_->c_str(), TRUE);
        else g_unsetenv("LANGUAGE");
    }

private:
    std::optional<std::string> before_;
};

TEST(AppIndex, ListsWhatTheChooserWouldInTheUsersLanguageAndFollowsChanges) {
    // Exported by Flatpak: the program is the one it names, not flatpak.
    const fs::path flatpak = sandboxRoot() / "bin" / "flatpak";
    if (!fs::exists(flatpak)) fs::create_symlink(sandboxRoot() / "bin" / "logger", flatpak);
    const fs::path entry = sandboxRoot() / "data" / "applications" / "vantarel-test-lingo.desktop";
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Dictionary\nName[de]=W\u00f6rterbuch\n"
                     "GenericName=Word Lookup\nGenericName[de]=Nachschlagen\n"
                     "Keywords=words;language;\nKeywords[de]=W\u00f6rter;Sprache;\n"
                     "Exec=" + flatpak.string() +
                         " run --branch=stable --command=lingo-tool org.example.Lingo @@ %f @@\n");
    const Language german("de");
    vantarel::gtk::GtkAppIndex index;
    std::vector<InstalledApp> latest;
    int answers = 0;
    index.watch([&](std::vector<InstalledApp> apps) {
        latest = std::move(apps);
        ++answers;
    });
    ASSERT_TRUE(runUntil([&] { return answers > 0; })) << "the first reading never came";
    // Hidden (NoDisplay) and missing-program entries are left out, as the
    // application chooser leaves them out.
    EXPECT_EQ(idsOf(latest),
              (std::vector<std::string>{"org.example.Quill.desktop", "org.example.WebBrowsa.desktop",
                                        "vantarel-test-handler.desktop", "vantarel-test-lingo.desktop",
                                        "vantarel-test-viewer.desktop"}));
    const InstalledApp* lingo = byId(latest, "vantarel-test-lingo.desktop");
    ASSERT_NE(lingo, nullptr);
    EXPECT_EQ(lingo->name, "W\u00f6rterbuch");
    EXPECT_EQ(lingo->generic, "Nachschlagen");
    EXPECT_EQ(lingo->keywords, (std::vector<std::string>{"W\u00f6rter", "Sprache"}));
    EXPECT_EQ(lingo->exec, "lingo-tool");
    const InstalledApp* quill = byId(latest, "org.example.Quill.desktop");
    ASSERT_NE(quill, nullptr);
    EXPECT_EQ(quill->exec, "quillpad");
    EXPECT_EQ(idsOf(index.readNow()), idsOf(latest)) << "a terminal command reads the same";

    fs::remove(entry);
    EXPECT_TRUE(runUntil([&] { return !byId(latest, "vantarel-test-lingo.desktop"); }))
        << "a removed entry stays in the index";
    EXPECT_NE(byId(latest, "org.example.Quill.desktop"), nullptr);
}

}  // namespace
