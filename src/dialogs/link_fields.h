#pragma once
#include <optional>

#include "app/app_delegate.h"

namespace vantarel {

// The five link fields of a "save" or "duplicate" body; nothing when one is
// missing or not a string.
std::optional<QuickLink> linkFieldsFrom(const MessageBody& body);

}  // namespace vantarel
