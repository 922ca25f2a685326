#pragma once
#include <glib-object.h>

#include <memory>
#include <string>

namespace vantarel::gtk {

// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns.
    explicit GObjectPtr(T* owned) : ptr_(owned) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : ptr_(other.release()) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~GObjectPtr() { reset(); }

    // Adds a reference of our own (sinking a floating one).
    static GObjectPtr ref(T* object) {
        if (object) g_object_ref_sink(object);
        return GObjectPtr(object);
    }

    T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    T* release() {
        T* p = ptr_;
        ptr_ = nullptr;
        return p;
    }
    void reset(T* owned = nullptr) {
        T* old = ptr_;
        ptr_ = owned;
        if (old) g_object_unref(old);
    }

private:
    T* ptr_ = nullptr;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Text of a GLib string the caller owns; frees it.
inline std::string takeString(char* owned) {
    GCharPtr holder(owned);
    return owned ? std::string(owned) : std::string();
}

}  // namespace vantarel::gtk
