#include <utility>

#include "app/app_delegate.h"

namespace vantarel {

// Counts the question as running for as long as `ask` runs. The real
// backend's modal loop also runs queued work; the receivers hold what comes
// in meanwhile, and it is queued again, in order, once the last question ends.
template <typename Ask>
auto AppDelegate::whileAsking(Ask&& ask) {
    ++modalDepth_;
    auto answer = ask(platform_.modal);
    if (--modalDepth_ == 0) {
        restoreBoardFocus();
        // Each goes through the check again: one of them may ask a question
        // of its own, and the loop of that one must not run the others.
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        for (auto& work : std::exchange(heldWork_, {})) {
            platform_.mainQueue.async([weak, work = std::move(work)]() mutable {
                if (auto self = weak.lock()) self->whenNotAsking(std::move(work));
            });
        }
    }
    return answer;
}

int AppDelegate::runAlert(const platform::AlertOptions& options) {
    return whileAsking([&](platform::Modal& modal) { return modal.runAlert(options); });
}

std::optional<std::string> AppDelegate::runOpenPanel(const platform::OpenPanelOptions& options) {
    return whileAsking([&](platform::Modal& modal) { return modal.runOpenPanel(options); });
}

std::optional<std::string> AppDelegate::runSavePanel(const platform::SavePanelOptions& options) {
    return whileAsking([&](platform::Modal& modal) { return modal.runSavePanel(options); });
}

std::optional<platform::AppChoice> AppDelegate::runAppChooser() {
    return whileAsking([](platform::Modal& modal) { return modal.runAppChooser(); });
}

void AppDelegate::whenNotAsking(std::function<void()> work) {
    if (modalDepth_ > 0) {
        heldWork_.push_back(std::move(work));
        return;
    }
    work();
}

}  // namespace vantarel
