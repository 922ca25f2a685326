#pragma once
#include <memory>

#include "app/app_delegate.h"
#include "platform/script_message.h"

namespace vantarel {

// Receives the board page's messages, checks them and queues one controller
// operation per message on the main queue, in arrival order.
class WebHandler : public platform::ScriptMessageHandler,
                   public std::enable_shared_from_this<WebHandler> {
public:
    explicit WebHandler(platform::MainQueue& mainQueue);

    std::weak_ptr<AppDelegate> delegate;

    void didReceiveScriptMessage(const platform::ScriptMessage& message) override;

private:
    void perform(const std::string& action, const MessageBody& body);

    platform::MainQueue& mainQueue_;
};

}  // namespace vantarel
