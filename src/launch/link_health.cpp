#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app/app_delegate.h"
#include "board/notice.h"
#include "launch/health.h"

namespace vantarel {
namespace {

// A big library is copied for the worker a slice at a time, so the main
// thread is never held for long; other work runs between slices.
constexpr std::size_t kLinksPerSlice = 500;

struct Collecting {
    std::weak_ptr<AppDelegate> app;
    std::vector<QuickLink> links;  // id, action type and payload: all a check reads
    std::size_t group = 0;
    std::size_t link = 0;
    std::function<void(std::vector<QuickLink>)> collected;
};

void collectSlice(const std::shared_ptr<Collecting>& state) {
    auto app = state->app.lock();
    if (!app) return;
    const Library& groups = app->groups;
    std::size_t taken = 0;
    // The library may change between slices; a link moved meanwhile may be
    // missed or seen twice, and the next check puts that right.
    while (state->group < groups.size() && taken < kLinksPerSlice) {
        const auto& links = groups[state->group]->links;
        for (; state->link < links.size() && taken < kLinksPerSlice; ++state->link, ++taken) {
            QuickLink copy;
            copy.id = links[state->link].id;
            copy.actionType = links[state->link].actionType;
            copy.payload = links[state->link].payload;
            state->links.push_back(std::move(copy));
        }
        if (state->link >= links.size()) {
            ++state->group;
            state->link = 0;
        }
    }
    if (state->group < groups.size()) {
        app->platform().mainQueue.async([state] { collectSlice(state); });
        return;
    }
    state->collected(std::move(state->links));
}

}  // namespace

void AppDelegate::checkLinkHealth() {
    if (healthCheckRunning_) {
        healthCheckAgain_ = true;
        return;
    }
    healthCheckRunning_ = true;
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto state = std::make_shared<Collecting>();
    state->app = weak;
    state->collected = [weak](std::vector<QuickLink> links) {
        auto self = weak.lock();
        if (!self) return;
        auto work = [links = std::move(links), host = self->platform_.host](platform::HealthProbe& probe) {
            // Many links share a target; each distinct one is looked at once.
            std::map<std::pair<std::string, std::string>, std::optional<std::string>> seen;
            platform::HealthReport report;
            for (const auto& link : links) {
                auto key = std::make_pair(link.actionType, link.payload);
                auto it = seen.find(key);
                if (it == seen.end()) it = seen.emplace(key, linkProblem(link, host, probe)).first;
                if (it->second) report.emplace_back(link.id, *it->second);
            }
            return healthScript(report);
        };
        self->platform_.healthChecker.check(std::move(work), [weak](std::string script) {
            auto self = weak.lock();
            if (!self) return;
            self->healthCheckRunning_ = false;
            // Checks repeat each time the window shows; a big library's marks
            // are a megabyte of script for the page to read again for nothing.
            const std::size_t sent = std::hash<std::string>{}(script);
            if (self->webView && self->sentHealth_ != sent) {
                self->webView->evaluateJavaScript(script);
                self->sentHealth_ = sent;
            }
            if (std::exchange(self->healthCheckAgain_, false)) self->checkLinkHealth();
        });
    };
    collectSlice(state);
}

}  // namespace vantarel
