/*
 * Gives the file name the export's save panel starts out with.
 */
#pragma once

namespace vantarel {

inline constexpr const char* kBackupFileName = "Vantarel-backup.json";

}  // namespace vantarel
