#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vantarel {

// A list whose copies share its items until one of them is changed, a chunk
// at a time: the items are held in chunks of up to about kChunk, and a change
// gives this copy its own copy of only the chunk it touches. Copying a library
// for undo or for the writer thread then costs a pointer per chunk, and
// deleting one link of a very large group copies one chunk, not every link.
// Reading through a const reference, and iterating, never copies; every
// change goes through a mutating member, which first gives this copy a chunk
// of its own when any other copy still holds the shared one.
template <class T>
class SharedVector {
    struct Piece {
        std::shared_ptr<std::vector<T>> items;  // never empty
        std::size_t end;                        // items in this piece and all before it
    };

public:
    static constexpr std::size_t kChunk = 256;

    using value_type = T;
    using size_type = std::size_t;
    using const_reference = const T&;
    using reference = const T&;

    // Forward iteration over every chunk in turn.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        const_iterator& operator++() {
            if (++at_ == stop_) enter(piece_ + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }

    private:
        friend class SharedVector;
        const_iterator(const Piece* piece, const Piece* last) : last_(last) { enter(piece); }
        void enter(const Piece* piece) {
            piece_ = piece;
            if (piece_ == last_) {
                at_ = stop_ = nullptr;
            } else {
                at_ = piece_->items->data();
                stop_ = at_ + piece_->items->size();
            }
        }
        const Piece* piece_ = nullptr;
        const Piece* last_ = nullptr;
        const T* at_ = nullptr;
        const T* stop_ = nullptr;
    };
    // Iterating must not detach, so even a mutable range walk reads.
    using iterator = const_iterator;

    SharedVector() = default;
    // Implicit: a plain vector is the same list of items.
    SharedVector(std::vector<T> items) {  // NOLINT(google-explicit-constructor)
        if (items.empty()) return;
        if (const std::size_t n = items.size(); n <= kChunk) {
            // A list that fits one chunk is that chunk, as it is.
            pieces_.push_back({std::make_shared<std::vector<T>>(std::move(items)), n});
            return;
        }
        for (std::size_t at = 0; at < items.size(); at += kChunk) {
            const std::size_t stop = std::min(items.size(), at + kChunk);
            auto chunk = std::make_shared<std::vector<T>>(
                std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(at)),
                std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(stop)));
            pieces_.push_back({std::move(chunk), stop});
        }
    }
    SharedVector(std::initializer_list<T> items) : SharedVector(std::vector<T>(items)) {}

    size_type size() const { return pieces_.empty() ? 0 : pieces_.back().end; }
    bool empty() const { return pieces_.empty(); }
    const_iterator begin() const { return {pieces_.data(), pieces_.data() + pieces_.size()}; }
    const_iterator end() const { return {}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const T& operator[](size_type i) const {
        const auto [p, offset] = locate(i);
        return (*pieces_[p].items)[offset];
    }
    const T& at(size_type i) const {
        check(i);
        return (*this)[i];
    }
    const T& front() const { return pieces_.front().items->front(); }
    const T& back() const { return pieces_.back().items->back(); }
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // Element access on a mutable copy detaches the item's chunk, as a change
    // would: read through a const reference to keep sharing. References taken
    // before any change may point into another copy's chunk.
    T& operator[](size_type i) {
        const auto [p, offset] = locate(i);
        return own(p)[offset];
    }
    T& at(size_type i) {
        check(i);
        return (*this)[i];
    }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[size() - 1]; }

    void push_back(T item) {
        if (pieces_.empty() || pieces_.back().items->size() >= kChunk) {
            auto chunk = std::make_shared<std::vector<T>>();
            // Past the first chunk the list is long: it fills whole ones.
            if (!pieces_.empty()) chunk->reserve(kChunk);
            pieces_.push_back({std::move(chunk), size()});
        }
        own(pieces_.size() - 1).push_back(std::move(item));
        ++pieces_.back().end;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
        return own(pieces_.size() - 1).back();
    }
    // Puts `item` before position `i` (at the end when `i` is size() or more).
    void insert(size_type i, T item) {
        if (i >= size()) {
            push_back(std::move(item));
            return;
        }
        const auto [p, offset] = locate(i);
        auto& items = own(p);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
        for (std::size_t k = p; k < pieces_.size(); ++k) ++pieces_[k].end;
        if (items.size() > 2 * kChunk) split(p);
    }
    // Removes the one item at position `i`.
    void erase(size_type i) {
        const auto [p, offset] = locate(i);
        auto& items = own(p);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(offset));
        for (std::size_t k = p; k < pieces_.size(); ++k) --pieces_[k].end;
        if (items.empty()) {
            pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p));
        } else if (items.size() < kChunk / 2) {
            joinSmall(p);
        }
    }
    void clear() { pieces_.clear(); }

    // True when both hold the very same chunks (a copy not changed since).
    bool sharesWith(const SharedVector& other) const {
        return !pieces_.empty() && pieces_.size() == other.pieces_.size() &&
               std::equal(pieces_.begin(), pieces_.end(), other.pieces_.begin(),
                          [](const Piece& a, const Piece& b) { return a.items == b.items; });
    }
    // How many of these items sit in chunks that `other` holds too.
    size_type itemsSharedWith(const SharedVector& other) const {
        size_type shared = 0;
        for (const Piece& piece : pieces_) {
            const bool held = std::any_of(other.pieces_.begin(), other.pieces_.end(),
                                          [&](const Piece& o) { return o.items == piece.items; });
            if (held) shared += piece.items->size();
        }
        return shared;
    }

    friend bool operator==(const SharedVector& a, const SharedVector& b) {
        return a.size() == b.size() && (a.sharesWith(b) || std::equal(a.begin(), a.end(), b.begin()));
    }

private:
    std::pair<std::size_t, std::size_t> locate(size_type i) const {
        const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), i,
                                         [](size_type at, const Piece& p) { return at < p.end; });
        const auto p = static_cast<std::size_t>(it - pieces_.begin());
        return {p, i - (p ? pieces_[p - 1].end : 0)};
    }
    void check(size_type i) const {
        if (i >= size()) throw std::out_of_range("SharedVector::at");
    }

    // The chunk to change in place, shared with no other copy.
    std::vector<T>& own(std::size_t p) {
        auto& items = pieces_[p].items;
        if (items.use_count() != 1) {
            items = std::make_shared<std::vector<T>>(*items);
        } else {
            // Pairs with the release of the last other owner's count, which
            // may have been on the writer thread after it read the items.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *items;
    }
    // A chunk grown past twice the size becomes two.
    void split(std::size_t p) {
        auto& items = *pieces_[p].items;
        const auto half = static_cast<std::ptrdiff_t>(items.size() / 2);
        auto tail = std::make_shared<std::vector<T>>(std::make_move_iterator(items.begin() + half),
                                                     std::make_move_iterator(items.end()));
        items.erase(items.begin() + half, items.end());
        const std::size_t end = pieces_[p].end;
        pieces_[p].end = end - tail->size();
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(p) + 1, Piece{std::move(tail), end});
    }
    // A chunk shrunk small joins a neighbour when both fit in one, so many
    // deletes never leave a table of tiny chunks.
    void joinSmall(std::size_t p) {
        const auto fits = [&](std::size_t a) {
            return pieces_[a].items->size() + pieces_[a + 1].items->size() <= kChunk;
        };
        std::size_t first = 0;
        if (p + 1 < pieces_.size() && fits(p)) first = p;
        else if (p > 0 && fits(p - 1)) first = p - 1;
        else return;
        auto& into = own(first);
        const auto& from = *pieces_[first + 1].items;
        into.insert(into.end(), from.begin(), from.end());
        pieces_[first].end = pieces_[first + 1].end;
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    }

    std::vector<Piece> pieces_;
};

}  // namespace vantarel
