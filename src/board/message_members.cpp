/*
 * Reads messages posted by the board page. A body must parse to an object with a string action,
 * and its members are then read by exact kind, with nothing returned instead of an exception or a
 * converted value.
 */
#include "board/message_members.h"

#include <limits>

#include "library/json_form.h"
#include "library/text_rules.h"

namespace vantarel {

std::optional<ParsedMessage> parseMessage(std::string_view bodyJson) {
    MessageBody body = MessageBody::parse(bodyJson, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error comes back as a discarded value, so it is tested here.
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    auto action = stringMember(body, "action");
    if (!action) return std::nullopt;
    return ParsedMessage{std::move(*action), std::move(body)};
}

std::optional<std::string> stringMember(const MessageBody& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    const auto& text = it->get_ref<const std::string&>();
    if (textFault(text) == TextFault::Nul) return std::nullopt;
    return text;
}

std::optional<std::int64_t> integerMember(const MessageBody& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    // Must come first: is_number_integer() is also true for unsigned values, and
    // 9223372036854775808 would then come out negative.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) return wholeInt64(it->get<double>());
    return std::nullopt;
}

}  // namespace vantarel
