#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_delegate.h"

namespace vantarel {

// A posted body that is a JSON object with a string "action"; nothing otherwise.
struct ParsedMessage {
    std::string action;
    MessageBody body;
};
std::optional<ParsedMessage> parseMessage(std::string_view bodyJson);

// Members of a message body, strictly typed: a string member accepts only a
// string that holds no U+0000 (as no record may); an integer member only a
// number holding a whole value within the signed 64-bit range (120.5, "120",
// true and null give nothing).
std::optional<std::string> stringMember(const MessageBody& body, const char* key);
std::optional<std::int64_t> integerMember(const MessageBody& body, const char* key);

}  // namespace vantarel
