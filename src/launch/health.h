#pragma once
#include <optional>
#include <string>

#include "library/records.h"
#include "platform/platform.h"

namespace vantarel {

// The program a command line starts first, when that can be told without
// running it: the first word after any leading NAME=value assignments, with
// simple quotes removed. Nothing for shell keywords, builtins, functions
// syntax and words that expand ($, `, globs), which cannot be checked.
std::optional<std::string> commandWord(const std::string& commandLine);

// Why `link` cannot work on this machine, in a few words for a tooltip;
// nothing when it can (or when that cannot be told). Pure: it learns about the
// machine only from `probe`, so it runs on any thread.
std::optional<std::string> linkProblem(const QuickLink& link, const platform::HostInfo& host,
                                       platform::HealthProbe& probe);

}  // namespace vantarel
