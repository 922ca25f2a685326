// What the backend finds about the URIs a drop names, against real files and
// the stand-in applications, off the main thread.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include "backend_test_support.h"
#include "desktop_sandbox.h"
#include "platform/gtk/glib_ptr.h"
#include "platform/gtk/gtk_drop.h"

using vantarel::gtk::droppedFiles;
using vantarel::gtk::takeString;
using vantarel::platform::DroppedFile;
using namespace backend_test;

namespace {

// The path must be absolute for GLib to make an address of it. Special characters are escaped: "#1
// 100%" becomes "%231%20100%25".
std::string uriOf(const fs::path& path) {
    return takeString(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

std::vector<DroppedFile> describe(const std::vector<std::string>& uris) {
    // An optional, so that an answer with an empty list can be told from no answer yet.
    std::optional<std::vector<DroppedFile>> answers;
    droppedFiles().describe(uris, [&](std::vector<DroppedFile> got) { answers = std::move(got); });
    EXPECT_TRUE(runUntil([&] { return answers.has_value(); })) << "no answer on the main loop";
    // Without an answer the list is empty. The caller compares the sizes before it indexes, so it
    // stops there.
    return answers.value_or(std::vector<DroppedFile>{});
}

TEST(DroppedFiles, FilesFoldersAndEntriesAreReadNeverRun) {
    const fs::path files = sandboxRoot() / "files" / "drops";
    fs::create_directories(files / "Project Files");
    // The name holds an accented letter, spaces, a number sign and a percent sign, all of which
    // are escaped in the address and must be decoded again.
    const fs::path odd = files / "caf\u00e9 #1 100%.txt";
    writeFile(odd, "text\n");
    // A copy on the desktop of an entry that is not installed; running it would leave a mark.
    const fs::path ran = files / "ran";
    const fs::path copy = files / "mine.desktop";
    // Started, this entry would create the file "ran". Its absence at the end shows that the entry
    // was read and not run.
    writeFile(copy, "[Desktop Entry]\nType=Application\nName=My Tool\nExec=touch " + ran.string() + "\n");
    writeFile(files / "link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://example.org/\n");
    const fs::path installed = sandboxRoot() / "data" / "applications" / "org.example.Quill.desktop";

    // The checks below go by position, so a new address belongs at the end or the indexes must
    // move with it.
    const std::vector<std::string> uris = {
        uriOf(odd), uriOf(files / "Project Files"), uriOf(installed), uriOf(copy),
        uriOf(files / "link.desktop"), "application://org.example.Quill.desktop",
        "application://vantarel-none.desktop", uriOf(files / "gone.txt"),
        "file://elsewhere.example" + odd.string(), "file:///%ZZ", "https://example.org/",
    };
    const auto got = describe(uris);
    ASSERT_EQ(got.size(), uris.size());
    // One answer for each address, in the order given and with the address unchanged, even where
    // nothing could be found out.
    for (std::size_t i = 0; i < uris.size(); ++i) EXPECT_EQ(got[i].uri, uris[i]);

    EXPECT_EQ(got[0].path, odd.string()) << "decoded, as given";
    EXPECT_TRUE(got[0].exists);
    EXPECT_FALSE(got[0].isFolder);
    EXPECT_EQ(got[0].displayName, "caf\u00e9 #1 100%.txt");
    EXPECT_FALSE(got[0].isDesktopEntry);

    EXPECT_TRUE(got[1].isFolder);
    EXPECT_EQ(got[1].displayName, "Project Files");

    EXPECT_TRUE(got[2].isDesktopEntry);
    EXPECT_EQ(got[2].appId, "org.example.Quill");
    EXPECT_EQ(got[2].appName, "Quill Writer");

    EXPECT_TRUE(got[3].isDesktopEntry);
    EXPECT_EQ(got[3].appId, "") << "not installed";
    EXPECT_EQ(got[3].appName, "My Tool");

    EXPECT_TRUE(got[4].isDesktopEntry);
    EXPECT_EQ(got[4].appName, "") << "not an application";

    EXPECT_EQ(got[5].appId, "org.example.Quill");
    EXPECT_EQ(got[5].appName, "Quill Writer");
    // An id that is not installed still counts as an entry, but has no name to show.
    EXPECT_TRUE(got[6].isDesktopEntry);
    EXPECT_EQ(got[6].appName, "");

    EXPECT_EQ(got[7].path, (files / "gone.txt").string());
    EXPECT_FALSE(got[7].exists);
    // The path part names a file that does exist here. The host in front of it makes it another
    // machine's, so no local path may be given.
    EXPECT_EQ(got[8].path, "") << "a file of another machine";
    // "%ZZ" is not a valid escape, so the address cannot be decoded to a path.
    EXPECT_EQ(got[9].path, "");
    EXPECT_EQ(got[10], DroppedFile{uris[10]}) << "nothing to look at";

    // Checked last, once every address has been described.
    EXPECT_FALSE(fs::exists(ran));
}

}  // namespace
