#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "library/records.h"

namespace vantarel {

// The library as it was before each change made in the program, for undo and
// redo. Only the newest `steps` changes are kept; a new change forgets what
// could be redone. Every change gets a number, so that an Undo button shown
// for one change can tell whether that change is still the newest.
class History {
public:
    static constexpr std::size_t kDefaultSteps = 100;
    explicit History(std::size_t steps = kDefaultSteps) : steps_(steps ? steps : 1) {}

    // `before` is the library as it was before the change; gives the change's number.
    std::uint64_t record(Library before);
    // The library before the newest change; `current` is kept for redo.
    // Nothing when there is nothing to undo.
    std::optional<Library> undo(Library current);
    // The library the newest undo took back; `current` is kept for undo.
    std::optional<Library> redo(Library current);
    // The number of the change that undo would take back.
    std::optional<std::uint64_t> newestChange() const;
    void clear();

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }

private:
    struct Step {
        std::uint64_t change;
        Library library;
    };
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    std::size_t steps_;
    std::uint64_t nextChange_ = 1;
};

}  // namespace vantarel
