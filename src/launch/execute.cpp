/*
 * Runs a link by its id and tells the user when that goes wrong. executeLink finds the link, has a
 * launch plan built for its action type and payload, and hands the plan to the platform's
 * launcher. Terminal links are launched right there, the other known types through runProcess,
 * which also watches for a failed exit. linkStarted is reached only after the launcher reports a
 * start.
 */
#include "app/app_delegate.h"
#include "launch/launch_notice.h"
#include "launch/launch_plan.h"

namespace vantarel {
namespace {

std::string quoted(const std::string& title) { return "\u201C" + title + "\u201D"; }

}  // namespace

Notice notStarted(const std::string& title, const std::string& why) {
    return {Notice::Kind::Error, "Could not start " + quoted(title), why};
}

// A status above 128 is read the way shells report it, as 128 plus a signal number: 137 becomes
// "was stopped by signal 9", while 128 itself is still an exit status.
Notice exitNotice(const std::string& title, const platform::ExitReport& report) {
    std::string what = report.status > 128 ? "was stopped by signal " + std::to_string(report.status - 128)
                                           : "failed with exit status " + std::to_string(report.status);
    return {Notice::Kind::Error, quoted(title) + " " + what,
            report.errorTail.empty() ? "It wrote nothing to its error output." : report.errorTail};
}

void AppDelegate::executeLink(const std::string& linkId) {
    auto& console = platform_.console;
    console.writeLine("DEBUG: executeLink called with linkId: " + linkId);

    const QuickLink* found = nullptr;
    // The assignment inside the condition is meant: the search stops at the first group holding
    // the id, and `found` stays null when none does.
    for (const LinkGroup& group : groups)
        if ((found = findLink(group.links, linkId))) break;
    if (!found) {
        console.writeLine("DEBUG: Link not found!");
        return;
    }
    // Copies: starting a process must not depend on the library staying put.
    const std::string actionType = found->actionType;
    const std::string payload = found->payload;
    const std::string title = found->title;
    console.writeLine("DEBUG: Found link - type: " + actionType + ", payload: " + payload);

    if (actionType == "Terminal") {
        console.writeLine("DEBUG: Executing Terminal command...");
        const TerminalPlan terminal = terminalPlanFor(payload, platform_.host);
        console.writeLine("DEBUG: Escaped payload: " + terminal.escapedPayload);
        const auto& steps = terminal.plan.steps;
        // No exit callback is passed, so unlike runProcess this path tells the user about a failed
        // start but not about a later failed exit.
        const auto outcome = platform_.launcher.launch(terminal.plan, nullptr);
        // A step index outside the plan falls back to the first step, which keeps at() from
        // throwing; a terminal plan has at least one step.
        const std::string program = programNameOf(steps.at(outcome.step < steps.size() ? outcome.step : 0));
        if (outcome.started) {
            console.writeLine("DEBUG: " + program + " process started");
            linkStarted(linkId);
        } else {
            console.writeLine("DEBUG: " + program + " error: " + outcome.error);
            tellUser(notStarted(title, outcome.error));
        }
        return;
    }
    if (auto plan = launchPlanFor(actionType, payload, platform_.host)) {
        if (runProcess(*plan, title)) linkStarted(linkId);
        return;
    }
    console.writeLine("DEBUG: Unknown action type: " + actionType);
    tellUser(notStarted(title, "Its action type " + quoted(actionType) + " is not one this program knows."));
}

bool AppDelegate::runProcess(const LaunchPlan& plan, const std::string& linkTitle) {
    // The callback can run after the delegate is gone, so it holds a weak pointer and its own copy
    // of the title, and does nothing once lock() fails.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto onFailedExit = [weak, linkTitle](const platform::ExitReport& report) {
        if (auto self = weak.lock()) self->tellUser(exitNotice(linkTitle, report));
    };
    const auto outcome = platform_.launcher.launch(plan, onFailedExit);
    if (!outcome.started) tellUser(notStarted(linkTitle, outcome.error));
    return outcome.started;
}

}  // namespace vantarel
