/*
 * Starts the application and carries the platform's calls to the controller or to the command
 * line's code. runApplication drives a single Launcher, which makes the controller once launching
 * has finished; requests to show, toggle or quit that come earlier are dropped. Command words go
 * through one shared parse step and then take one of two paths: the running controller executes
 * them, or storeCommand works directly on the services it is handed, without a controller. Both
 * paths end in a CommandResult made from an Output.
 */
#include <chrono>
#include <memory>
#include <variant>

#include "app/app_delegate.h"
#include "cli/command.h"
#include "launch/applications.h"
#include "platform/backend.h"

namespace {

// Creates the controller once the backend is ready and forwards what the
// running application is asked to do.
class Launcher : public vantarel::platform::ApplicationDelegate {
public:
    void applicationDidFinishLaunching(vantarel::platform::Platform& platform,
                                       const vantarel::platform::LaunchOptions& options) override {
        delegate_ = std::make_shared<vantarel::AppDelegate>(platform);
        delegate_->applicationDidFinishLaunching(options.hidden);
    }
    void applicationReopen() override {
        if (delegate_) delegate_->showWindow();
    }
    void applicationToggle() override {
        if (delegate_) delegate_->toggleWindow();
    }
    void applicationQuit() override {
        if (delegate_) delegate_->terminate();
    }
    bool isCommand(const std::vector<std::string>& words) override {
        // Only the first word decides; mistakes in the rest are left for parse to answer.
        return !words.empty() && vantarel::cli::isCommandWord(words[0]);
    }
    vantarel::platform::CommandResult applicationCommand(
        const std::vector<std::string>& words, const vantarel::platform::CommandOrigin& origin) override {
        auto parsed = parse(words, origin);
        // Words that parse straight to an Output are answered even before the controller exists;
        // only a real command needs it.
        if (auto* command = std::get_if<vantarel::cli::Command>(&parsed)) {
            if (!delegate_) return {1, "", "vantarel: the program is still starting\n"};
            return result(delegate_->runCommand(*command));
        }
        return result(std::get<vantarel::cli::Output>(parsed));
    }
    vantarel::platform::CommandResult storeCommand(const std::vector<std::string>& words,
                                                   const vantarel::platform::CommandOrigin& origin,
                                                   vantarel::platform::StoreServices& services) override {
        auto parsed = parse(words, origin);
        if (auto* command = std::get_if<vantarel::cli::Command>(&parsed)) {
            // Fractions are cut off, so 12.9 seconds count as 12.
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch());
            vantarel::cli::Store store{services.preferences, services.files, services.launcher,
                                       services.host, now.count()};
            // The applications are read only when a command asks for them. The lambda refers to
            // services, so the store must not outlive this call.
            store.applications = [&services] {
                auto apps = services.appIndex.readNow();
                vantarel::orderApplications(apps);
                return apps;
            };
            return result(vantarel::cli::runOnStore(*command, store));
        }
        return result(std::get<vantarel::cli::Output>(parsed));
    }

private:
    static vantarel::platform::CommandResult result(vantarel::cli::Output output) {
        return {output.status, std::move(output.out), std::move(output.err)};
    }
    static std::variant<vantarel::cli::Command, vantarel::cli::Output> parse(
        const std::vector<std::string>& words, const vantarel::platform::CommandOrigin& origin) {
        auto parsed = vantarel::cli::parseCommand(words, origin.folder);
        auto* command = std::get_if<vantarel::cli::Command>(&parsed);
        // The callback is copied into the command, as origin is only borrowed and a failure may be
        // told after this call has returned. The wrapper turns the Output into the platform's
        // CommandResult.
        if (command && origin.tellFailedEnd)
            command->tellFailedEnd = [tell = origin.tellFailedEnd](const vantarel::cli::Output& output) {
                tell(result(output));
            };
        return parsed;
    }

    // Lives for the whole process, as the controller must.
    std::shared_ptr<vantarel::AppDelegate> delegate_;
};

}  // namespace

// Called by the program's front (gtk_front.cpp), which loads this module.
extern "C" __attribute__((visibility("default"))) int vantarel_board_main(int argc, char** argv) {
    // Static, so the delegate handed over by reference stays valid until the process exits.
    static Launcher launcher;
    return vantarel::platform::runApplication(argc, argv, launcher);
}
