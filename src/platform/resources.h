#pragma once
#include <optional>
#include <string>

namespace vantarel::platform {

// The program's bundled files (page templates).
class Resources {
public:
    virtual ~Resources() = default;
    // Absolute path of the resource "name.type", or nothing when it is not installed.
    virtual std::optional<std::string> pathForResource(const std::string& name,
                                                       const std::string& type) = 0;
};

}  // namespace vantarel::platform
