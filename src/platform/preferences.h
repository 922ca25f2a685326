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
    std::string error;  // why not, in words, when not ok
    // Where the stored value found in place was kept, when another program
    // had changed it since this one last read or wrote it (so it was not
    // dropped); empty when what was replaced was ours.
    std::string keptAside;
};

// Why a stored value is copied aside; it names the copy.
enum class Aside {
    Unreadable,     // it cannot be read, and is about to be written over
    BeforeReplace,  // it is readable, and the user replaces it whole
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
    // to wherever it points (the link stays a link). The library's value is
    // dropped only when it is what this object last read or wrote: another
    // program's version is kept aside and the outcome says where.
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
    // durably, so that the value survives being replaced. Gives a description
    // of where it went (a path or a key), or nothing when there was nothing
    // to keep or the copy failed (then nothing was changed). Only the newest
    // few copies kept before a replace are kept; other copies stay.
    virtual std::optional<std::string> keepAside(const std::string& key, Aside why) = 0;

    // Why this instance must not write at all (another instance holds the
    // store); nothing when it may. Writes refuse while this holds.
    virtual std::optional<std::string> writeBlocked() = 0;

    // Calls `changed` on the main thread whenever the key's stored value is
    // changed by anyone but this program's own setData. One watcher per key.
    virtual void watch(const std::string& key, std::function<void()> changed) = 0;
};

}  // namespace vantarel::platform
