#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantarel {

// "%"-escapes every byte but unreserved ones (letters, digits, "-._~"),
// as the pages write ids in addresses.
std::string percentEncoded(std::string_view text);

// Nothing for a "%" not followed by two hex digits; every other byte is
// kept as it is.
std::optional<std::string> percentDecoded(std::string_view text);

}  // namespace vantarel
