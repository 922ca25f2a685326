#pragma once
#include <glib-object.h>

#include <memory>
#include <string>

namespace vantarel::gtk {

// Owning pointers for the GLib values the backend keeps.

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

struct GStrvDeleter {
    void operator()(gchar** strv) const { g_strfreev(strv); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;

struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GKeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;

// A GLib source (timeout, idle) removed when the owner goes away.
class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : id_(id) {}
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;
    ~SourceId() { reset(); }
    void reset(guint id = 0) {
        if (id_) g_source_remove(id_);
        id_ = id;
    }
    // The source ended by itself (its callback returned G_SOURCE_REMOVE).
    void forget() { id_ = 0; }
    explicit operator bool() const { return id_ != 0; }

private:
    guint id_ = 0;
};

// Text of a GLib string the caller owns; frees it.
inline std::string takeString(char* owned) {
    GCharPtr holder(owned);
    return owned ? std::string(owned) : std::string();
}

}  // namespace vantarel::gtk

// The desktop-shell half of the backend owns its GLib values the same way.
namespace vantarel::gtkshell {
using gtk::GCharPtr;
using gtk::GErrorPtr;
using gtk::GKeyFilePtr;
using gtk::GObjectPtr;
using gtk::GStrvPtr;
using gtk::GVariantPtr;
using gtk::SourceId;
}  // namespace vantarel::gtkshell
