/*
 * Keeps whole libraries on two stacks; undo and redo each move one step across, swapping its
 * library for the current one.
 */
#include "library/history.h"

#include <utility>

namespace vantarel {

std::uint64_t History::record(Library before) {
    const std::uint64_t change = nextChange_++;
    redo_.clear();
    undo_.push_back({change, std::move(before)});
    while (undo_.size() > steps_) undo_.pop_front();
    return change;
}

std::optional<Library> History::undo(Library current) {
    if (undo_.empty()) return std::nullopt;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    // The step keeps its number, so a change that is redone is again known by the same one.
    redo_.push_back({step.change, std::move(current)});
    return std::move(step.library);
}

std::optional<Library> History::redo(Library current) {
    if (redo_.empty()) return std::nullopt;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    // Needs no trimming: undo and redo only move steps between the stacks, so their total never
    // grows.
    undo_.push_back({step.change, std::move(current)});
    return std::move(step.library);
}

std::optional<std::uint64_t> History::newestChange() const {
    if (undo_.empty()) return std::nullopt;
    return undo_.back().change;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace vantarel
