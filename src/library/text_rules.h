#pragma once
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "library/records.h"

namespace vantarel {

// What a record's texts may hold, the same rule as the dialog pages apply.
// The limits are far above any real title or command line, and low enough
// that no record can stall the board that shows it.
inline constexpr std::size_t kMaxTitleCharacters = 4096;
inline constexpr std::size_t kMaxPayloadCharacters = 65536;
inline constexpr std::size_t kNoLengthLimit = std::numeric_limits<std::size_t>::max();

// No text may hold U+0000: a command would run only up to it while the board
// shows the whole text.
enum class TextFault { None, Nul, TooLong };
// Characters are Unicode code points of valid UTF-8.
TextFault textFault(std::string_view text, std::size_t maxCharacters = kNoLengthLimit);
// The fault in words that follow a subject: "holds a NUL character (U+0000)",
// "is longer than 4,096 characters"; empty for None.
std::string faultText(TextFault fault, std::size_t maxCharacters);

// 65536 as "65,536".
std::string withThousands(std::size_t n);

// The first text of the record that may not be kept, said for the user
// ("the payload is longer than 65,536 characters"); nothing when all may be.
// A group's own texts only, not its links'.
std::optional<std::string> linkTextProblem(const QuickLink& link);
std::optional<std::string> groupTextProblem(const LinkGroup& group);

}  // namespace vantarel
