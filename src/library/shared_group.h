#pragma once
#include <atomic>
#include <memory>
#include <utility>

namespace vantarel {

// One group as the library holds it: copies share the record until one of
// them changes it, so copying the library for an undo step or for the writer
// thread costs a pointer per group. Reading (operator->, operator*, the
// conversion to a const reference) never copies; edit() first gives this
// copy a record of its own when any other copy still holds the shared one.
// Kept generic so the record type can stay a plain aggregate.
template <class Group>
class SharedRecord {
public:
    SharedRecord() = default;
    // Implicit: a plain record is the same group.
    SharedRecord(Group group)  // NOLINT(google-explicit-constructor)
        : group_(std::make_shared<Group>(std::move(group))) {}

    const Group& get() const { return group_ ? *group_ : none(); }
    operator const Group&() const { return get(); }  // NOLINT(google-explicit-constructor)
    const Group& operator*() const { return get(); }
    const Group* operator->() const { return &get(); }

    // The record to change in place, shared with no other copy. References
    // taken before this call may point into another copy's record.
    Group& edit() {
        if (!group_) {
            group_ = std::make_shared<Group>();
        } else if (group_.use_count() != 1) {
            group_ = std::make_shared<Group>(*group_);
        } else {
            // Pairs with the release of the last other owner's count, which
            // may have been on the writer thread after it read the record.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *group_;
    }

    // True when both hold the very same record (a copy not changed since).
    bool sharesWith(const SharedRecord& other) const { return group_ && group_ == other.group_; }

    friend bool operator==(const SharedRecord& a, const SharedRecord& b) {
        return a.group_ == b.group_ || a.get() == b.get();
    }
    // Spelled out so that comparing with a plain record picks neither
    // conversion over the other.
    friend bool operator==(const SharedRecord& a, const Group& b) { return a.get() == b; }

private:
    static const Group& none() {
        static const Group nothing{};
        return nothing;
    }

    std::shared_ptr<Group> group_;
};

}  // namespace vantarel
