#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/preferences.h"

namespace vantarel {

// Keeps one background write of a preference key going at a time. Changes
// that arrive while it runs wait, and only the newest of them is written
// next: a burst of changes costs two writes, not one per change, and the
// writes land in the order the changes were made.
class SaveQueue {
public:
    // Takes what is to be written (on the main thread, when its write
    // starts) and gives the work that encodes it away from the main thread.
    using Snapshot = std::function<std::function<platform::Encoded()>()>;
    using Done = std::function<void(const platform::WriteOutcome&)>;

    // `done` hears every write's outcome, on the main thread.
    SaveQueue(platform::Preferences& preferences, std::string key, Done done);
    ~SaveQueue();
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    void save(Snapshot snapshot);
    bool writing() const { return writing_; }
    // Quitting: starts what waits and blocks until all of it is on disk.
    void finish();

private:
    void start(Snapshot snapshot);
    void written(const platform::WriteOutcome& outcome);

    platform::Preferences& preferences_;
    std::string key_;
    Done done_;
    bool writing_ = false;
    std::optional<Snapshot> waiting_;
    // Outcomes that arrive after the queue is gone are dropped.
    std::shared_ptr<SaveQueue*> self_;
};

}  // namespace vantarel
