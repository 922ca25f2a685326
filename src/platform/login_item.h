#pragma once
#include <string>
#include <vector>

namespace vantarel::platform {

enum class LoginItemStatus { NotRegistered, Enabled, RequiresApproval, NotFound };

// Registration of the program to start when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // False where the system offers no such registration.
    virtual bool isSupported() = 0;
    virtual LoginItemStatus status() = 0;
    virtual bool registerItem() = 0;
    // Arguments the program is started with at login, from the next
    // registration on.
    virtual void setLaunchArguments(std::vector<std::string> arguments) = 0;
    virtual bool unregisterItem() = 0;
};

}  // namespace vantarel::platform
