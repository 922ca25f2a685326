/*
 * Checks the texts of links and groups against the limits and words the first fault for the user.
 * linkTextProblem and groupTextProblem each lay out a table of fields, firstProblem runs textFault
 * over it in order, and faultText supplies the end of the sentence. Nothing here keeps state or
 * changes a record.
 */
#include "library/text_rules.h"

#include <algorithm>

namespace vantarel {
namespace {

// Points at the record's own string instead of copying it, so a table must not outlive its record.
struct Field {
    const char* name;
    const std::string* text;
    std::size_t maxCharacters;
};

// Table order decides which fault is reported when several fields have one.
template <std::size_t N>
std::optional<std::string> firstProblem(const Field (&fields)[N]) {
    for (const Field& field : fields) {
        const TextFault fault = textFault(*field.text, field.maxCharacters);
        if (fault != TextFault::None)
            return std::string("the ") + field.name + " " + faultText(fault, field.maxCharacters);
    }
    return std::nullopt;
}

}  // namespace

std::string withThousands(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 65536 that is at i =
        // 2, giving "65,536". Testing `i` first keeps "999" from starting with a comma.
        if (i && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// NUL is looked for first, so it is reported even for a text that is also too long, and fields
// with kNoLengthLimit are still checked for it.
TextFault textFault(std::string_view text, std::size_t maxCharacters) {
    if (text.find('\0') != std::string_view::npos) return TextFault::Nul;
    // Never more characters than bytes: short texts need no count.
    if (text.size() <= maxCharacters) return TextFault::None;
    // Bytes of the form 10xxxxxx continue a character, so the rest count characters: 3,000
    // two-byte letters are 6,000 bytes, less 3,000 continuations, and fit a limit of 4,096.
    const auto continuation = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
    return text.size() - continuation > maxCharacters ? TextFault::TooLong : TextFault::None;
}

std::string faultText(TextFault fault, std::size_t maxCharacters) {
    switch (fault) {
        case TextFault::Nul:
            return "holds a NUL character (U+0000)";
        case TextFault::TooLong:
            return "is longer than " + withThousands(maxCharacters) + " characters";
        case TextFault::None:
            break;
    }
    return "";
}

std::optional<std::string> linkTextProblem(const QuickLink& link) {
    const Field fields[] = {
        {"identifier", &link.id, kNoLengthLimit},
        {"title", &link.title, kMaxTitleCharacters},
        {"icon", &link.icon, kNoLengthLimit},
        {"colour", &link.color, kNoLengthLimit},
        {"action type", &link.actionType, kNoLengthLimit},
        {"payload", &link.payload, kMaxPayloadCharacters},
    };
    return firstProblem(fields);
}

std::optional<std::string> groupTextProblem(const LinkGroup& group) {
    const Field fields[] = {
        {"identifier", &group.id, kNoLengthLimit},
        {"title", &group.title, kMaxTitleCharacters},
        {"header colour", &group.headerColor, kNoLengthLimit},
        {"background colour", &group.bgColor, kNoLengthLimit},
        {"icon", &group.icon, kNoLengthLimit},
    };
    return firstProblem(fields);
}

}  // namespace vantarel
