#include "library/save_queue.h"

#include <utility>

namespace vantarel {

SaveQueue::SaveQueue(platform::Preferences& preferences, std::string key, Done done)
    : preferences_(preferences),
      key_(std::move(key)),
      done_(std::move(done)),
      self_(std::make_shared<SaveQueue*>(this)) {}

SaveQueue::~SaveQueue() { *self_ = nullptr; }

void SaveQueue::save(Snapshot snapshot) {
    if (writing_) {
        waiting_ = std::move(snapshot);  // the newest state wins
        return;
    }
    start(std::move(snapshot));
}

void SaveQueue::start(Snapshot snapshot) {
    writing_ = true;
    std::weak_ptr<SaveQueue*> weak = self_;
    preferences_.setDataInBackground(key_, snapshot(), [weak](const platform::WriteOutcome& out) {
        if (auto self = weak.lock(); self && *self) (*self)->written(out);
    });
}

void SaveQueue::written(const platform::WriteOutcome& outcome) {
    writing_ = false;
    // The next write starts before the outcome is told, so a failure's
    // notice is followed by the retry that the waiting change brings.
    if (waiting_) start(*std::exchange(waiting_, std::nullopt));
    done_(outcome);
}

void SaveQueue::finish() {
    // Queued behind the one running: the writer keeps them in order.
    if (waiting_) start(*std::exchange(waiting_, std::nullopt));
    preferences_.waitForWrites();
}

}  // namespace vantarel
