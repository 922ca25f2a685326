// The preferences' background writes: one worker thread writes, in the order
// asked, and each outcome comes back on the main thread.
#include "platform/gtk/gtk_preferences.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/gtk/gtk_file_fingerprint.h"

namespace vantarel::gtk {

// A background write, from the main thread to the worker and back.
struct FilePreferences::Write {
    FilePreferences* from;
    std::weak_ptr<FilePreferences*> owner;  // gone once `from` is
    std::string key;
    std::string path;
    std::optional<std::string> refused;  // why it must not be written at all
    std::function<platform::Encoded()> encode;
    std::function<void(const platform::WriteOutcome&)> done;
    platform::WriteOutcome outcome;
    std::string fingerprint;
    std::optional<FileIdentity> identity;
};

void FilePreferences::setDataInBackground(const std::string& key,
                                          std::function<platform::Encoded()> encode,
                                          std::function<void(const platform::WriteOutcome&)> done) {
    // The folder is made here so that the lock is held before the first write.
    std::string error;
    std::optional<std::string> refused =
        ensureFolder(error) ? claim() : std::optional<std::string>(error);
    auto* write = new Write{this, self_, key, dataPath(key), std::move(refused),
                            std::move(encode), std::move(done), {}, {}, {}};
    ++writing_[key];
    {
        std::lock_guard<std::mutex> hold(queuedMutex_);
        ++queued_;
    }
    g_thread_pool_push(writer_, write, nullptr);
}

void FilePreferences::waitForWrites() {
    std::unique_lock<std::mutex> hold(queuedMutex_);
    allWritten_.wait(hold, [this] { return queued_ == 0; });
}

void FilePreferences::runWrite(gpointer data, gpointer) {
    auto* write = static_cast<Write*>(data);
    auto& out = write->outcome;
    if (write->refused) {
        out.error = *write->refused;
    } else {
        auto encoded = write->encode();
        // The snapshot goes here, not on the main thread: freeing it takes time too.
        write->encode = nullptr;
        if (!encoded.bytes) {
            out.error = encoded.error;
        } else {
            out = write->from->write(write->key, *encoded.bytes);
            if (out.ok) {
                write->fingerprint = contentFingerprint(*encoded.bytes);
                write->identity = fileIdentity(write->path);
            }
        }
    }
    // The object outlives its worker's jobs (its destructor waits for them).
    FilePreferences* self = write->from;
    // Default priority idles run in the order added, so outcomes keep the writes' order.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver, write, nullptr);
    std::lock_guard<std::mutex> hold(self->queuedMutex_);
    --self->queued_;
    self->allWritten_.notify_all();
}

gboolean FilePreferences::deliver(gpointer data) {
    std::unique_ptr<Write> write(static_cast<Write*>(data));
    auto owner = write->owner.lock();
    if (!owner) return G_SOURCE_REMOVE;
    FilePreferences& self = **owner;
    const std::string& key = write->key;
    --self.writing_[key];
    if (write->outcome.ok) {
        self.known_[key] = write->fingerprint;
        if (write->identity) self.ownFile_[key] = *write->identity;
    }
    if (write->done) write->done(write->outcome);
    if (self.writing_[key] == 0 && self.settleLater_.erase(key)) self.settled(key);
    return G_SOURCE_REMOVE;
}

}  // namespace vantarel::gtk
