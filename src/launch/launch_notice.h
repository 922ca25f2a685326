#pragma once
#include <string>

#include "board/notice.h"
#include "platform/launcher.h"

namespace vantarel {

// What the user is told when a link's program did not start, and when one
// whose end is watched failed; the board and the command line say the same.
Notice notStarted(const std::string& title, const std::string& why);
Notice exitNotice(const std::string& title, const platform::ExitReport& report);

}  // namespace vantarel
