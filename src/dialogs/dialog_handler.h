#pragma once
#include <memory>

#include "app/app_delegate.h"
#include "platform/script_message.h"

namespace vantarel {

// Receives the dialog pages' messages and queues one controller operation per
// message on the main queue. Messages from a page other than the dialog open
// when the task runs (a sheet that has closed since) are dropped.
class DialogHandler : public platform::ScriptMessageHandler,
                      public std::enable_shared_from_this<DialogHandler> {
public:
    explicit DialogHandler(platform::MainQueue& mainQueue);

    std::weak_ptr<AppDelegate> delegate;

    void didReceiveScriptMessage(const platform::ScriptMessage& message) override;

private:
    void perform(std::uint64_t sourceViewId, const std::string& action, const MessageBody& body);

    platform::MainQueue& mainQueue_;
};

}  // namespace vantarel
