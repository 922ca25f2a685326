#pragma once
// What the backend service tests share: a scratch folder, reading files and
// running the main loop until something happened.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gtk/gtk_environment.h"
#include "platform/launcher.h"

namespace backend_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A launch plan written the way tests read it.
struct Plan : vantarel::platform::LaunchPlan {
    explicit Plan(std::vector<vantarel::platform::LaunchStep> all) { steps = std::move(all); }
    Plan& in(const std::string& folder) {
        workingDirectory = folder;
        return *this;
    }
    Plan& requiring(const std::string& path) {
        requiredPath = path;
        return *this;
    }
    Plan& otherwise(const std::string& message) {
        whenNoneInstalled = message;
        return *this;
    }
    Plan& watched() {
        reportExit = true;
        return *this;
    }
};

// Runs the main loop until `done` holds or five seconds passed; whether it holds.
inline bool runUntil(const std::function<bool()>& done) {
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!done() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
    }
    return done();
}

// The processes whose parent we are, zombies included: a child the backend
// has reaped is gone from the list.
inline std::set<int> childProcesses() {
    std::set<int> children;
    const int self = getpid();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        // "pid (name) state ppid ...", where the name may hold anything.
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream rest(stat.substr(nameEnd + 1));
        char state = 0;
        int parent = 0;
        if (rest >> state >> parent && parent == self) children.insert(std::stoi(name));
    }
    return children;
}

// Every child started since `before` was taken is gone.
inline bool noChildSince(const std::set<int>& before) {
    const auto now = childProcesses();
    return std::includes(before.begin(), before.end(), now.begin(), now.end());
}

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char* made = g_dir_make_tmp("vantarel-services-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        root = made;
        g_free(made);
    }
    void TearDown() override {
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    fs::path root;
};

// An `env -0` listing as a map.
inline std::map<std::string, std::string> environmentListing(const std::string& listing) {
    std::map<std::string, std::string> variables;
    std::istringstream entries(listing);
    for (std::string entry; std::getline(entries, entry, '\0');) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

// The user starts us with some variables, we set others for ourselves; a
// child must see the user's. Restores the environment when it goes.
class UserEnvironment {
public:
    UserEnvironment() {
        for (const auto& [name, value] : kStarted) before_[name] = get(name);
        for (const auto& [name, value] : kSetByUs) before_[name] = get(name);
        for (const auto& [name, value] : kStarted) set(name, value);
        vantarel::gtk::rememberUserEnvironment();
        for (const auto& [name, value] : kSetByUs) set(name, value);
    }
    ~UserEnvironment() {
        for (const auto& [name, value] : before_) set(name, value);
        vantarel::gtk::rememberUserEnvironment();
    }
    UserEnvironment(const UserEnvironment&) = delete;
    UserEnvironment& operator=(const UserEnvironment&) = delete;

    // Checks a child's `env -0` listing against what the user started us with.
    void expectSeenBy(const std::string& listing) const {
        const auto seen = environmentListing(listing);
        ASSERT_FALSE(seen.empty()) << "no environment listed";
        const std::pair<const char*, std::optional<std::string>> expected[] = {
            {"VANTAREL_USER_SETTING", "kept"},
            {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "0"},  // the user's own value
            {"TERMINAL", "user-terminal"},
            {"WEBKIT_DISABLE_DMABUF_RENDERER", std::nullopt},
            {"VANTAREL_TEST_SOCKET", std::nullopt},
            {"DESKTOP_STARTUP_ID", std::nullopt},
            {"XDG_ACTIVATION_TOKEN", std::nullopt},
        };
        for (const auto& [name, value] : expected) {
            const auto found = seen.find(name);
            const auto actual = found == seen.end() ? std::nullopt : std::optional(found->second);
            EXPECT_EQ(actual, value) << name;
        }
    }

private:
    using Variable = std::pair<const char*, std::optional<std::string>>;
    // As we were started: the test socket and startup notification are for us.
    static inline const Variable kStarted[] = {
        {"VANTAREL_USER_SETTING", "kept"},
        {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "0"},
        {"WEBKIT_DISABLE_DMABUF_RENDERER", std::nullopt},
        {"TERMINAL", "user-terminal"},
        {"VANTAREL_TEST_SOCKET", "/tmp/test-socket"},
        {"DESKTOP_STARTUP_ID", "our-start_TIME1"},
        {"XDG_ACTIVATION_TOKEN", "our-token"},
    };
    // What changes once we run: the backend sets these for its web views.
    static inline const Variable kSetByUs[] = {
        {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"},
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        {"TERMINAL", "changed-later"},
    };
    static std::optional<std::string> get(const std::string& name) {
        const char* value = g_getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) g_setenv(name.c_str(), value->c_str(), TRUE);
        else g_unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> before_;
};

}  // namespace backend_test
