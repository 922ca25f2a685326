#pragma once
#include <glib.h>

#include "platform/launcher.h"

namespace vantarel::gtk {

// Answers from GIO and the file system, on any thread.
class GioHealthProbe : public platform::HealthProbe {
public:
    bool pathExists(const std::string& path) override;
    bool stepAvailable(const platform::LaunchStep& step) override;
    bool commandFound(const std::string& name) override;
};

// One worker thread runs the checks in the order asked, so their results
// reach the main loop in that order too: a later check never loses to an
// earlier, slower one.
class GtkHealthChecker : public platform::HealthChecker {
public:
    GtkHealthChecker();
    ~GtkHealthChecker() override;  // waits for the checks already asked for
    GtkHealthChecker(const GtkHealthChecker&) = delete;
    GtkHealthChecker& operator=(const GtkHealthChecker&) = delete;

    void check(std::function<std::string(platform::HealthProbe&)> work,
               std::function<void(std::string)> done) override;

private:
    GThreadPool* worker_;
};

}  // namespace vantarel::gtk
