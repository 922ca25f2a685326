#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/application.h"
#include "platform/platform.h"

namespace vantarel::gtk {

class GtkWindowSystem;

// True once the event loop has ended: objects the program still holds then
// must leave the toolkit alone while the process exits.
bool& backendStopped();

class GtkApplicationService : public platform::Application {
public:
    GtkApplicationService(GApplication* application, GtkWindowSystem& windows)
        : application_(application), windows_(windows) {}
    void setActivationPolicy(platform::ActivationPolicy policy) override;
    void activateIgnoringOtherApps() override {}  // presenting a window activates us
    // Given to the display: GDK spends it on the next window presented.
    void useActivationToken(const std::string& token) override;
    bool isActive() override;
    void terminate() override;

private:
    GApplication* application_;
    GtkWindowSystem& windows_;
};

// Tasks run from the GLib main loop in the order queued.
class GtkMainQueue : public platform::MainQueue {
public:
    void async(std::function<void()> task) override;
};

class StdoutConsole : public platform::Console {
public:
    void writeLine(const std::string& line) override;
};

platform::HostInfo linuxHostInfo();

}  // namespace vantarel::gtk
