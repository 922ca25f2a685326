#pragma once
#include "platform/launcher.h"

namespace vantarel::gtk {

// Desktop entries and default handlers start through GIO, with a launch
// context for startup notification; other programs are spawned directly, with
// no shell in between. Every child gets the user's environment (see
// gtk_environment.h). Main thread only.
class GtkLauncher : public platform::Launcher {
public:
    platform::LaunchOutcome launch(const platform::LaunchPlan& plan,
                                   std::function<void(const platform::ExitReport&)> onFailedExit) override;
};

}  // namespace vantarel::gtk
