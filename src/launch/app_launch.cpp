// The installed applications in the find box: sent to the board, kept
// fresh, started as App links are.
#include "app/app_delegate.h"
#include "launch/launch_notice.h"
#include "launch/launch_plan.h"

namespace vantarel {

void AppDelegate::applicationsPageReady() {
    if (!std::exchange(watchingApplications_, true)) {
        // Read once the board is up, so the first frame never waits for it.
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        platform_.appIndex.watch([weak](Applications apps) {
            if (auto self = weak.lock()) self->applicationsChanged(std::move(apps));
        });
        return;
    }
    // A new page knows nothing of them yet.
    if (applications_ && webView) webView->evaluateJavaScript(setApplicationsScript(*applications_));
}

void AppDelegate::applicationsChanged(Applications apps) {
    orderApplications(apps);
    const bool first = !applications_;
    const ApplicationsChange change = first ? ApplicationsChange{} : applicationsChange(*applications_, apps);
    applications_ = std::move(apps);
    // A page still loading gets them all once it is ready.
    if (!webView || !boardReady_) return;
    if (first) {
        webView->evaluateJavaScript(setApplicationsScript(*applications_));
    } else if (!change.empty()) {
        webView->evaluateJavaScript(changeApplicationsScript(change));
    }
}

Applications AppDelegate::applicationsNow() {
    if (applications_) return *applications_;
    Applications apps = platform_.appIndex.readNow();
    orderApplications(apps);
    return apps;
}

void AppDelegate::launchApp(const std::string& appId) {
    platform_.console.writeLine("DEBUG: launchApp called with appId: " + appId);
    const InstalledApp* app = applications_ ? findApplication(*applications_, appId) : nullptr;
    if (!app) {
        tellUser(notStarted(appId, "No installed application has this id; it may have been removed."));
        return;
    }
    // Copies: the index may change while the application starts.
    const QuickLink link = appLink(*app);
    const std::string name = app->name;
    if (auto plan = launchPlanFor(link.actionType, link.payload, platform_.host)) {
        if (runProcess(*plan, name)) launchStarted(appHistoryKey(appId));
    }
}

}  // namespace vantarel
