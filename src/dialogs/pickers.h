#pragma once
#include <string>
#include <vector>

namespace vantarel {

// `name('one', 'two')`: a call with single-quoted script strings; backslashes
// are doubled first, then single quotes are preceded by a backslash.
std::string scriptCall(const std::string& function, const std::vector<std::string>& arguments);
inline std::string scriptCall(const std::string& function, const std::string& argument) {
    return scriptCall(function, std::vector<std::string>{argument});
}

}  // namespace vantarel
