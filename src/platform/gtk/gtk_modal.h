#pragma once
#include "platform/modal.h"

namespace vantarel::gtk {

class GtkWindowSystem;

// Alerts, file and application choosers as modal GTK dialogs over the program's window.
class GtkModal : public platform::Modal {
public:
    explicit GtkModal(GtkWindowSystem& windows) : windows_(windows) {}
    int runAlert(const platform::AlertOptions& options) override;
    std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options) override;
    std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options) override;
    std::optional<platform::AppChoice> runAppChooser() override;

private:
    GtkWindowSystem& windows_;
};

}  // namespace vantarel::gtk
