#include "app/app_delegate.h"
#include "launch/launch_plan.h"

namespace vantarel {

void AppDelegate::executeLink(const std::string& linkId) {
    auto& console = platform_.console;
    console.writeLine("DEBUG: executeLink called with linkId: " + linkId);

    const QuickLink* found = nullptr;
    for (auto& group : groups)
        if ((found = findLink(group.links, linkId))) break;
    if (!found) {
        console.writeLine("DEBUG: Link not found!");
        return;
    }
    // Copies: starting a process must not depend on the library staying put.
    const std::string actionType = found->actionType;
    const std::string payload = found->payload;
    console.writeLine("DEBUG: Found link - type: " + actionType + ", payload: " + payload);

    if (actionType == "Terminal") {
        console.writeLine("DEBUG: Executing Terminal command...");
        const TerminalPlan terminal = terminalPlanFor(payload, platform_.host);
        console.writeLine("DEBUG: Escaped payload: " + terminal.escapedPayload);
        const auto result =
            platform_.processes.launch(terminal.plan.executable, terminal.plan.arguments);
        if (result.started)
            console.writeLine("DEBUG: " + terminal.programName + " process started");
        else
            console.writeLine("DEBUG: " + terminal.programName + " error: " + result.error);
        return;
    }
    if (auto plan = launchPlanFor(actionType, payload, platform_.host)) {
        runProcess(plan->executable, plan->arguments);
        return;
    }
    console.writeLine("DEBUG: Unknown action type: " + actionType);
}

void AppDelegate::runProcess(const std::string& path, const std::vector<std::string>& arguments) {
    // A failed start is dropped on purpose: the link's program reports its own errors.
    platform_.processes.launch(path, arguments);
}

}  // namespace vantarel
