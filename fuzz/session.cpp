/*
 * Runs the app on a fake platform for the fuzz targets and checks its state afterwards. A session
 * stores a small library, starts the app on it and queues answers for its panels; messages are
 * then posted one by one, with the deferred work run after each. The checks compare the board with
 * what was stored and look into the pages that were loaded. A broken rule prints its reason and
 * aborts, which the fuzzer records as a crash on that input.
 */
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "library/json_form.h"
#include "library/store.h"
#include "library/text_rules.h"

namespace vantarel::fuzzing {
namespace {

// The detail may be raw input without a closing NUL, so it is printed by length, at most 2000
// bytes.
[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n%.*s\n", what,
                 static_cast<int>(std::min<std::size_t>(detail.size(), 2000)), detail.data());
    std::abort();
}

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every action type the launch plans know, and one they do not.
Library smallLibrary() {
    // Braced initialisers run left to right, so the title is built from `type` before `type` is
    // moved away. Swapping them would lose the title's text.
    auto link = [](std::string id, std::string type, std::string payload) {
        return QuickLink{std::move(id), "T " + type, "🔗", "#3b82f6", std::move(type),
                         std::move(payload)};
    };
    // The dialog target opens link "a1" of group "A" by these ids; all ids must also stay distinct
    // for checkRecords.
    LinkGroup a{"A", "Alpha", 10, 20, 180, 250, "#111111", "#222222", "⭐", false,
                {link("a1", "Finder", "/tmp"), link("a2", "Shell", "echo 2"),
                 link("a3", "Chrome", "https://example.com/"), link("a4", "App", "xterm")}};
    LinkGroup b{"B", "Beta", 300, 20, 200, 300, "#333333", "#444444", "", true,
                {link("b1", "Terminal", "top"), link("b2", "VS Code", "~/src"),
                 link("b3", "Other", "")}};
    return {a, b};
}

// The folder goes when the process exits normally; an abort skips the destructor and leaves it
// behind.
struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the final name over the X's, so it needs a string it may change.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantarel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) fail("cannot make the scratch folder");
        dir = pattern;
        // Small pages with the placeholders inside script elements, where checkInvariants looks
        // for stray markup.
        writeFile(dir + "/main.html", "<script>G={{GROUPS_JSON}}</script>");
        writeFile(dir + "/dialog.html",
                  "<title>{{DIALOG_TITLE}}</title><script>L={{LINK_JSON}}</script>"
                  "<div>{{EDIT_BUTTONS}}</div>");
        writeFile(dir + "/group-dialog.html",
                  "<title>{{DIALOG_TITLE}}</title><script>G={{GROUP_JSON}}</script>"
                  "<div>{{EDIT_BUTTONS}}</div>");
        writeFile(dir + "/import.json", *encodeLibrary({smallLibrary()[1]}));
    }
    ~Scratch() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

}  // namespace

void require(bool ok, const char* what, std::string_view detail) {
    if (!ok) fail(what, detail);
}

const std::string& scratchDir() {
    // Made on the first call and shared by all later runs in the process, so files written there
    // are overwritten from run to run.
    static Scratch scratch;
    return scratch.dir;
}

std::string_view asText(const std::uint8_t* data, std::size_t size) {
    // Only a view: the input must outlive it.
    return {reinterpret_cast<const char*>(data), size};
}

Session::Session() : app(std::make_shared<AppDelegate>(fp.platform)) {
    for (const char* name : {"main.html", "dialog.html", "group-dialog.html"})
        fp.resources.paths[name] = scratchDir() + "/" + name;
    // Has to be in place before the launch below, which reads the stored library.
    fp.preferences.values[kLibraryKey] = fake::Bytes{*encodeLibrary(smallLibrary())};
    fp.healthChecker.probe.paths = {"/tmp"};
    app->applicationDidFinishLaunching();
    // The board up, with an installed application for the find box's messages.
    app->boardPageReady();
    fp.appIndex.install({{"xterm.desktop", "XTerm", "Terminal", {"shell"}, "xterm"}});
    // Enough answers for any one message: alerts confirm, panels pick files here.
    for (int i = 0; i < 4; ++i) {
        fp.modal.alertAnswers.push_back(0);
        fp.modal.saveAnswers.push_back(scratchDir() + "/export.json");
        fp.modal.openAnswers.push_back(scratchDir() + "/import.json");
        fp.modal.appAnswers.push_back(platform::AppChoice{"xterm", "XTerm"});
    }
}

Session::~Session() = default;

fake::FakeWebView& Session::board() { return dynamic_cast<fake::FakeWebView&>(*app->webView); }

// Null when no dialog is open; postLines relies on that to fall back to the board.
fake::FakeWebView* Session::dialog() {
    return dynamic_cast<fake::FakeWebView*>(app->dialogWebView.get());
}

void Session::settle() {
    fp.mainQueue.drain();
    // A finished health check can queue more work, hence the second drain.
    if (fp.healthChecker.runPending() > 0) fp.mainQueue.drain();
    // Emptied before the call, so each handler runs once and one set by a new launch during the
    // call is not wiped. The exit code 1 takes the app down its failed-launch path.
    if (auto exited = std::move(fp.launcher.lastExitHandler)) {
        fp.launcher.lastExitHandler = nullptr;
        exited(platform::ExitReport{1, "failed"});
        fp.mainQueue.drain();
    }
}

void Session::postLines(std::string_view input, bool toDialog) {
    // A few messages reach every state a dialog or a failed launch leads to;
    // more only slow each run down.
    constexpr int kMaxMessages = 8;
    // "a\n\nb" posts "a", an empty body and "b"; an empty line counts towards the limit, while a
    // final newline adds nothing.
    for (int n = 0; n < kMaxMessages && !input.empty(); ++n) {
        const std::size_t end = input.find('\n');
        const std::string body(input.substr(0, end));
        // Without the test, npos + 1 would wrap to 0 and the last line would be posted again.
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        // Looked up for each line, since the message before may have closed the dialog or opened
        // one.
        fake::FakeWebView* view = toDialog ? dialog() : nullptr;
        (view ? *view : board()).post(body);
        settle();
    }
}

void Session::checkInvariants() {
    for (const auto* view : fp.windows.webViews) {
        for (const std::string& page : view->loaded) {
            std::size_t at = 0;
            while ((at = page.find("<script>", at)) != std::string::npos) {
                at += 8;
                const std::size_t end = page.find("</script>", at);
                // The first "<" after the opening tag must be that of "</script>"; a title written
                // raw as "<b>" would come earlier and fail.
                if (end == std::string::npos || page.find('<', at) != end)
                    fail("markup inside a script element", page);
            }
        }
    }
    auto it = fp.preferences.values.find(kLibraryKey);
    const auto* stored = it == fp.preferences.values.end() ? nullptr
                                                            : std::get_if<fake::Bytes>(&it->second);
    if (!stored) fail("nothing stored");
    auto library = decodeLibrary(stored->value);
    if (!library) fail("the stored library does not read back", stored->value);
    // Ids count here too, unlike in sameApartFromIds.
    if (*library != app->groups)
        fail("the stored library differs from the one shown", stored->value);
    checkRecords(app->groups);
}

void checkRecords(const Library& library) {
    // Link ids must be unique across the whole library, not just in their group; a group and a
    // link may share one.
    std::unordered_set<std::string> groupIds, linkIds;
    for (const LinkGroup& group : library) {
        if (!groupIds.insert(group.id).second) fail("two groups share an id", group.id);
        if (auto why = groupTextProblem(group)) fail("a group holds a text it may not", *why);
        for (const QuickLink& link : group.links) {
            if (!linkIds.insert(link.id).second) fail("two links share an id", link.id);
            if (auto why = linkTextProblem(link)) fail("a link holds a text it may not", *why);
        }
    }
}

bool sameApartFromIds(const Library& a, const Library& b) {
    // Takes the library by value, so the ids are cleared in a copy and the caller's stays as it
    // was.
    const auto withoutIds = [](Library library) {
        for (auto& shared : library) {
            LinkGroup& group = shared.edit();
            group.id.clear();
            for (std::size_t i = 0; i < group.links.size(); ++i) group.links[i].id.clear();
        }
        return library;
    };
    return withoutIds(a) == withoutIds(b);
}

void checkRoundTrip(const Library& library) {
    auto stored = encodeLibrary(library);
    if (!stored) fail("a library that was read cannot be written");
    auto again = decodeLibrary(*stored);
    if (!again || *again != library) fail("written library reads back differently", *stored);
    auto script = encodeLibrary(library, JsonStyle::Script);
    if (!script) fail("a library that was read cannot be written for a page");
    // A "<" in this form could close the page's script element early, so it must be escaped in a
    // way the same reader still decodes.
    if (script->find('<') != std::string::npos) fail("\"<\" in the script form", *script);
    if (decodeLibrary(*script) != library) fail("script form reads back differently", *script);
}

}  // namespace vantarel::fuzzing
