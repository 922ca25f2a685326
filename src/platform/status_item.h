#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantarel::platform {

struct MenuItem {
    bool separator = false;
    std::string title;
    std::string keyEquivalent;  // "" for none
    bool checkable = false;     // shows a check box, ticked when `checked`
    bool checked = false;
    std::function<void()> action;

    static MenuItem makeSeparator() { return MenuItem{true, {}, {}, false, false, {}}; }
};

enum class StatusClick { Left, Right };

// What the status item asks of the program.
class StatusItemClient {
public:
    virtual ~StatusItemClient() = default;
    virtual void statusItemClicked(StatusClick click) = 0;
    // The menu as it should look now; hosts that show the menu themselves ask
    // for it each time it opens.
    virtual std::vector<MenuItem> statusItemMenu() = 0;
    // The desktop's permission to take the focus, handed over just before it
    // activates the item (a Wayland tray's click).
    virtual void statusItemActivationToken(const std::string& token) = 0;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void setTitle(const std::string& title) = 0;
    // What the item says when pointed at: a heading and a line below it.
    virtual void setToolTip(const std::string& title, const std::string& description) = 0;
    // Opens `menu` at the item.
    virtual void popUpMenu(const std::vector<MenuItem>& menu) = 0;
    // Whether a tray shows the item now; without one the item cannot be clicked.
    virtual bool hasHost() = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    // Nothing when the desktop has no place for status items.
    virtual std::unique_ptr<StatusItem> createStatusItem(StatusItemClient& client) = 0;
};

}  // namespace vantarel::platform
