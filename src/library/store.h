#pragma once

namespace vantarel {

// Preference key of the stored library (UTF-8 JSON bytes).
inline constexpr const char* kLibraryKey = "shortcutGroups";

}  // namespace vantarel
