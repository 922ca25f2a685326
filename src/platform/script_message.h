#pragma once
#include <cstdint>
#include <string>

namespace vantarel::platform {

// One message posted by page script to the program's handler name.
struct ScriptMessage {
    std::string bodyJson;        // the posted value, as JSON text
    std::uint64_t sourceViewId;  // WebView::viewId() of the view that posted it
};

// Receives a web view's script messages. Called on the main thread.
class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(const ScriptMessage& message) = 0;
};

}  // namespace vantarel::platform
