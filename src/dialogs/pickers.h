#pragma once
#include <string>

namespace vantarel {

// `name('text')`: a call with one single-quoted script string; backslashes are
// doubled first, then single quotes are preceded by a backslash.
std::string scriptCall(const std::string& function, const std::string& argument);

// Folder holding a chosen file, and its name without the last extension.
std::string parentFolder(const std::string& path);
std::string nameWithoutExtension(const std::string& path);

}  // namespace vantarel
