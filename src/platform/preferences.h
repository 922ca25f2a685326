#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vantarel::platform {

// What reading stored bytes found.
struct ReadOutcome {
    enum class State {
        Absent,      // nothing stored under the key (or no such file)
        Ok,          // `bytes` holds the value
        Unreadable,  // something is there but cannot be read as bytes: `reason` says why
    };
    State state = State::Absent;
    std::string bytes;
    std::string reason;  // in words, for the user
};

// What a write did.
struct WriteOutcome {
    bool ok = false;
    std::string error;     // why not, in words, when not ok
    bool inPlace = false;  // written over the file itself: no temporary file could be made beside it
};

// Bytes to store, made away from the main thread; `error` says why there
// are none.
struct Encoded {
    std::optional<std::string> bytes;
    std::string error;
};

// The user's preferences: a flat store of keys holding either bytes ("data")
// or a string. A key holds one kind at a time; asking for the other kind
// gives nothing.
class Preferences {
public:
    virtual ~Preferences() = default;

    // Bytes stored under the key. Only a regular file is read (never a
    // directory, FIFO or device, which would block or fail); never blocks.
    virtual ReadOutcome readData(const std::string& key) = 0;
    // Bytes stored under the key; nothing when absent, unreadable or a string.
    std::optional<std::string> dataForKey(const std::string& key) {
        auto read = readData(key);
        if (read.state != ReadOutcome::State::Ok) return std::nullopt;
        return std::move(read.bytes);
    }
    // Replaces the key's value with bytes, atomically, through a symbolic link
    // to wherever it points (the link stays a link).
    virtual WriteOutcome setData(const std::string& key, const std::string& bytes) = 0;
    // Stores what `encode` makes as setData does, but on a worker thread, so
    // the main thread never waits on the disk. Writes run one at a time in
    // the order asked; `done` gets each outcome on the main thread, in that
    // order. `encode` runs on the worker: it must own everything it reads.
    virtual void setDataInBackground(const std::string& key, std::function<Encoded()> encode,
                                     std::function<void(const WriteOutcome&)> done) = 0;
    // Blocks until every write asked of setDataInBackground is on disk
    // (quitting); their `done` calls still come on the main thread later.
    virtual void waitForWrites() = 0;

    // String stored under the key; nothing when absent or when it holds bytes.
    virtual std::optional<std::string> stringForKey(const std::string& key) = 0;
    virtual bool setString(const std::string& key, const std::string& value) = 0;

    // Copies whatever the key holds to a new place beside it, completely and
    // durably, so that a value the program cannot read survives being replaced.
    // Gives a description of where it went (a path or a key), or nothing when
    // there was nothing to keep or the copy failed (then nothing was changed).
    virtual std::optional<std::string> keepAside(const std::string& key) = 0;

    // Why this instance must not write at all (another instance holds the
    // store); nothing when it may. Writes refuse while this holds.
    virtual std::optional<std::string> writeBlocked() = 0;

    // Calls `changed` on the main thread whenever the key's stored value is
    // changed by anyone but this program's own setData. One watcher per key.
    virtual void watch(const std::string& key, std::function<void()> changed) = 0;
};

}  // namespace vantarel::platform
