#pragma once
#include <optional>
#include <string>

namespace vantarel::platform {

// The user's preferences: a flat store of keys holding either bytes ("data")
// or a string. A key holds one kind at a time; asking for the other kind
// gives nothing.
class Preferences {
public:
    virtual ~Preferences() = default;

    // Bytes stored under the key; nothing when absent or when it holds a string.
    virtual std::optional<std::string> dataForKey(const std::string& key) = 0;
    // Replaces the key's value with bytes. False when the value could not be stored.
    virtual bool setData(const std::string& key, const std::string& bytes) = 0;

    // String stored under the key; nothing when absent or when it holds bytes.
    virtual std::optional<std::string> stringForKey(const std::string& key) = 0;
    virtual bool setString(const std::string& key, const std::string& value) = 0;

    // Copies whatever the key holds to a new place beside it, so that a value
    // the program cannot read survives being replaced. Gives a description of
    // where it went (a path or a key), or nothing when there was nothing to
    // keep or the copy failed.
    virtual std::optional<std::string> keepAside(const std::string& key) = 0;
};

}  // namespace vantarel::platform
