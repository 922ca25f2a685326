#include <memory>

#include "app/app_delegate.h"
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

private:
    // Lives for the whole process, as the controller must.
    std::shared_ptr<vantarel::AppDelegate> delegate_;
};

}  // namespace

int main(int argc, char** argv) {
    static Launcher launcher;
    return vantarel::platform::runApplication(argc, argv, launcher);
}
