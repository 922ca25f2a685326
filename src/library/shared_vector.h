#pragma once
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace vantarel {

// A vector whose copies share one buffer until one of them is changed: copying
// a library for undo or for the writer thread then costs a pointer per group,
// not a copy of every link. Reading through a const reference, and iterating,
// never copies; every change goes through a mutating member (or edit()),
// which first gives this copy a buffer of its own when any other copy still
// holds the shared one.
template <class T>
class SharedVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<T>::const_iterator;
    // Iterating must not detach, so even a mutable range walk reads.
    using iterator = const_iterator;
    using const_reference = const T&;
    using reference = const T&;

    SharedVector() = default;
    // Implicit: a plain vector is the same list of items.
    SharedVector(std::vector<T> items)  // NOLINT(google-explicit-constructor)
        : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
    SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return items_ ? *items_ : none(); }
    operator const std::vector<T>&() const { return items(); }  // NOLINT

    size_type size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const T& operator[](size_type i) const { return items()[i]; }
    const T& at(size_type i) const { return items().at(i); }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

    // Element access on a mutable copy detaches, as a change would: read
    // through a const reference to keep sharing.
    T& operator[](size_type i) { return edit()[i]; }
    T& at(size_type i) { return edit().at(i); }
    T& front() { return edit().front(); }
    T& back() { return edit().back(); }

    // The items to change in place, shared with no other copy. Iterators and
    // references taken before this call may point into another copy's buffer.
    std::vector<T>& edit() {
        if (!items_) {
            items_ = std::make_shared<std::vector<T>>();
        } else if (items_.use_count() != 1) {
            items_ = std::make_shared<std::vector<T>>(*items_);
        } else {
            // Pairs with the release of the last other owner's count, which
            // may have been on the writer thread after it read the items.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *items_;
    }
    void push_back(T item) { edit().push_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void reserve(size_type n) { edit().reserve(n); }
    void clear() { items_.reset(); }

    // True when both hold the very same buffer (a copy not changed since).
    bool sharesWith(const SharedVector& other) const { return items_ && items_ == other.items_; }

    friend bool operator==(const SharedVector& a, const SharedVector& b) {
        return a.items_ == b.items_ || a.items() == b.items();
    }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> nothing;
        return nothing;
    }

    std::shared_ptr<std::vector<T>> items_;
};

}  // namespace vantarel
