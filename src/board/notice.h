#pragma once
#include <string>

#include "platform/launcher.h"

namespace vantarel {

// A short message for the user: shown in the board page when it is on screen,
// as a desktop notification when it is not.
struct Notice {
    enum class Kind { Error, Info };
    Kind kind = Kind::Error;
    std::string title;   // what happened, one short sentence
    std::string detail;  // why, or what to do; may hold several lines
};

// The board page call that shows `notice` (text only, never markup).
std::string noticeScript(const Notice& notice);

// The board page call that marks the links of `report` as unable to work and
// clears the marks of every other link.
std::string healthScript(const platform::HealthReport& report);

}  // namespace vantarel
