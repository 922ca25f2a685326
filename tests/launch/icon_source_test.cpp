/*
 * Covers the way from a link to the icon shown for it. iconSourceFor turns a link and a host into
 * a source: a file type, a site, or an application given as programs to try in order. parseIconUrl
 * reads the vantarel-icon addresses by which icons are requested, by link id or by application id.
 * The last test starts the app and asks the lookup it hands to the window backend, which must
 * answer from the library as it is at that moment.
 */
#include "launch/icon_source.h"

#include <gtest/gtest.h>

#include "library/percent_encoding.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using Source = platform::IconSource;
using Step = platform::LaunchStep;
using SK = Source::Kind;

const platform::HostInfo kLinux{platform::HostInfo::Kind::Linux, "/home/me", "/bin/sh", ""};

// The icon is empty by default because a link with a glyph of its own gets no source at all,
// whatever its type.
QuickLink linkOf(std::string type, std::string payload, std::string icon = "") {
    return {"id", "t", std::move(icon), "#3b82f6", std::move(type), std::move(payload)};
}

// Keeps the targets alone, for checks that are about order and not about step kinds or arguments.
std::vector<std::string> entries(const Source& source) {
    std::vector<std::string> out;
    for (const Step& step : source.programs) out.push_back(step.target);
    return out;
}

TEST(IconSource, EachLinkTypeGetsTheIconOfWhatItOpens) {
    const struct {
        QuickLink link;
        std::optional<SK> kind;
        std::string target;
    } cases[] = {
        {linkOf("Finder", "~/Documents"), SK::FileType, "/home/me/Documents"},
        {linkOf("Finder", "notes.txt"), SK::FileType, "/home/me/notes.txt"},
        {linkOf("Finder", ""), SK::FileType, "/home/me"},
        {linkOf("Finder", "file:///srv/a%20b.pdf"), SK::FileType, "/srv/a b.pdf"},
        {linkOf("Finder", "file://localhost/srv/x"), SK::FileType, "/srv/x"},
        {linkOf("Finder", "HTTPS://Example.com/"), SK::Site, "HTTPS://Example.com/"},
        {linkOf("Chrome", "https://example.com/a?b"), SK::Site, "https://example.com/a?b"},
        {linkOf("Chrome", "http://intranet/"), SK::Site, "http://intranet/"},
        // The browser itself for what is not a web page.
        {linkOf("Chrome", "~/page.html"), SK::Application, ""},
        {linkOf("Chrome", ""), SK::Application, ""},
        {linkOf("VS Code", "~/src"), SK::Application, ""},
        {linkOf("App", "firefox-esr"), SK::Application, ""},
        // No program stands for a command, a nameless App link or a type not known.
        {linkOf("App", ""), std::nullopt, ""},
        {linkOf("Shell", "make"), std::nullopt, ""},
        {linkOf("Terminal", "top"), std::nullopt, ""},
        {linkOf("Other", "x"), std::nullopt, ""},
        // A glyph of its own always wins.
        {linkOf("App", "firefox-esr", "🦊"), std::nullopt, ""},
        {linkOf("Chrome", "https://example.com/", "🌐"), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto source = iconSourceFor(c.link, kLinux);
        SCOPED_TRACE(c.link.actionType + " " + c.link.payload);
        // Once this holds, a source that is present means the row has a kind, which the
        // dereferences below rely on.
        ASSERT_EQ(source.has_value(), c.kind.has_value());
        if (!source) continue;
        EXPECT_EQ(source->kind, *c.kind);
        EXPECT_EQ(source->target, c.target);
        // Programs are listed exactly when the kind is Application; the other two kinds are
        // described by their target.
        EXPECT_EQ(source->programs.empty(), *c.kind != SK::Application);
    }
}

TEST(IconSource, ProgramsAreTriedInTheLaunchersOrder) {
    // The icon is that of the program a click would start.
    EXPECT_EQ(iconSourceFor(linkOf("App", "Calculator"), kLinux)->programs,
              (std::vector<Step>{{Step::Kind::AppByName, "Calculator", {}}}));
    const auto browser = entries(*iconSourceFor(linkOf("Chrome", "/tmp/a.html"), kLinux));
    // With fewer than two entries, front and back could be the same one and the order would not be
    // tested.
    ASSERT_GE(browser.size(), 2u);
    EXPECT_EQ(browser.front(), "google-chrome");
    EXPECT_EQ(browser.back(), "x-scheme-handler/https") << "the user's default browser last";
    EXPECT_EQ(entries(*iconSourceFor(linkOf("VS Code", ""), kLinux)).front(), "code");
    // Another scheme opened from a Finder link: the program that handles it.
    EXPECT_EQ(entries(*iconSourceFor(linkOf("Finder", "mailto:me@example.com"), kLinux)),
              std::vector<std::string>{"x-scheme-handler/mailto"});
    // An id that is already a desktop file name becomes a single DesktopEntry step, suffix
    // included, with no search by name.
    EXPECT_EQ(applicationIconSource("org.gnome.Calculator.desktop").programs,
              (std::vector<Step>{{Step::Kind::DesktopEntry, "org.gnome.Calculator.desktop", {}}}));
}

// The path is split before escapes are decoded: "a%2Fb" is one segment and reads as "a/b", while a
// plain "a/b" is two and is refused. An app id is checked again after decoding, so an encoded
// slash does not get through there.
TEST(IconUrl, WellFormedRequestsAreReadAndEverythingElseRefused) {
    using K = IconRequest::Kind;
    // Without "s" the size is 16. A number out of range is clamped, so 1 gives kMinIconSize and
    // 9999 gives kMaxIconSize, but an empty, negative or non-numeric size refuses the whole
    // request. The "v" value is accepted and has no effect on the result.
    const struct {
        std::string url;
        std::optional<IconRequest> want;
    } cases[] = {
        {"vantarel-icon://link/L1", IconRequest{K::Link, "L1", 16}},
        {"vantarel-icon://link/L1?s=22", IconRequest{K::Link, "L1", 22}},
        {"vantarel-icon://link/L1?s=22&v=3kx", IconRequest{K::Link, "L1", 22}},
        {"vantarel-icon://link/L1?v=3kx", IconRequest{K::Link, "L1", 16}},
        {"VANTAREL-ICON://link/L1?s=22#x", IconRequest{K::Link, "L1", 22}},
        {"vantarel-icon://link/a%2Fb%20c%25?s=1", IconRequest{K::Link, "a/b c%", kMinIconSize}},
        {"vantarel-icon://link/%F0%9F%9A%80?s=9999", IconRequest{K::Link, "\xF0\x9F\x9A\x80", kMaxIconSize}},
        {"vantarel-icon://app/org.gnome.Calculator.desktop?s=32",
         IconRequest{K::App, "org.gnome.Calculator.desktop", 32}},
        {"vantarel-icon://app/firefox-esr.desktop", IconRequest{K::App, "firefox-esr.desktop", 16}},
        // Refused: not ours, no id, a bad escape or size, more than one segment.
        {"https://example.com/favicon.ico", std::nullopt},
        {"vantarel-icon:link/L1", std::nullopt},
        {"vantarel-icon://link/", std::nullopt},
        {"vantarel-icon://link", std::nullopt},
        {"vantarel-icon://file/etc/passwd", std::nullopt},
        {"vantarel-icon://link/a/b", std::nullopt},
        {"vantarel-icon://link/%zz", std::nullopt},
        {"vantarel-icon://link/%4", std::nullopt},
        {"vantarel-icon://link/a%00b", std::nullopt},
        {"vantarel-icon://link/L1?s=", std::nullopt},
        {"vantarel-icon://link/L1?s=-3", std::nullopt},
        {"vantarel-icon://link/L1?v=1&s=x", std::nullopt},
        // An application id is a bare desktop file name, never a path.
        {"vantarel-icon://app/firefox-esr", std::nullopt},
        {"vantarel-icon://app/..%2F..%2Fetc%2Fpasswd.desktop", std::nullopt},
        {"vantarel-icon://app/%2Fusr%2Fshare%2Fapplications%2Fx.desktop", std::nullopt},
        {"vantarel-icon://app/.desktop", std::nullopt},
        {"vantarel-icon://app/.hidden.desktop", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIconUrl(c.url), c.want) << c.url;
}

// Ids may hold characters that mean something in an address. Left unencoded, the "?" in "a/b?c#d%e
// f" would start the query and the "#" would cut off the rest.
TEST(IconUrl, AnEncodedIdReadsBackAsItWas) {
    for (const std::string id : {"L1", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "a/b?c#d%e f",
                                 "\xF0\x9F\x9A\x80 ü", "x.desktop"}) {
        // The size after the id makes sure the real query is still found behind an encoded "?".
        const auto back = parseIconUrl("vantarel-icon://link/" + percentEncoded(id) + "?s=20");
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(back->id, id);
    }
}

// Unlike ExecuteTest it has no SetUp, since the test launches with a library of its own.
class LinkIconsTest : public AppTest {};

TEST_F(LinkIconsTest, TheBackendLooksLinksUpInTheLibraryShown) {
    Library library = sampleLibrary();
    // The empty icon field is what makes this link one that needs a source.
    library[0].edit().links.push_back(QuickLink{"auto", "Site", "", "#3b82f6", "Chrome", "https://a.example/"});
    launchWith(library);
    // Asserted rather than expected, because the checks below call it.
    ASSERT_TRUE(fp.windows.linkIcons) << "given to the backend with the window";
    const auto site = fp.windows.linkIcons("auto");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->kind, SK::Site);
    EXPECT_EQ(site->target, "https://a.example/");
    // Unknown ids and links with a glyph of their own give nothing to serve.
    EXPECT_FALSE(fp.windows.linkIcons("nope"));
    EXPECT_FALSE(fp.windows.linkIcons("a1"));
    // An edit is seen at the next request.
    app->groups[0].edit().links.push_back(QuickLink{"later", "F", "", "", "Finder", "/srv"});
    // The link was added after launch, so the lookup must read the app's groups at each call and
    // not a copy taken at the start.
    EXPECT_EQ(fp.windows.linkIcons("later")->target, "/srv");
}

}  // namespace
}  // namespace vantarel::testing
