#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "library/records.h"

namespace vantarel {

// Stored: the interchange form as files and preferences hold it.
// Script: the same value made safe to stand inside an HTML <script> element:
// every "<" is written as the escape \u003c.
enum class JsonStyle { Stored, Script };

// The interchange form of links, groups and the library: compact JSON, members
// in a fixed order, non-ASCII written as raw UTF-8 and "/" written as "\/".
// Writing fails (gives nothing) when a string is not valid UTF-8.
std::optional<std::string> encodeLink(const QuickLink& link, JsonStyle style = JsonStyle::Stored);
std::optional<std::string> encodeGroup(const LinkGroup& group,
                                       JsonStyle style = JsonStyle::Stored);
std::optional<std::string> encodeLibrary(const Library& groups,
                                         JsonStyle style = JsonStyle::Stored);

// Reading is all or nothing: any member of the wrong kind, a missing required
// member or an integer outside the signed 64-bit range fails the whole read.
std::optional<QuickLink> decodeLink(std::string_view json);
std::optional<LinkGroup> decodeGroup(std::string_view json);
std::optional<Library> decodeLibrary(std::string_view json);

bool isValidUtf8(std::string_view text);

// Appends `text` as a JSON string literal. False when `text` is not valid UTF-8.
bool appendJsonString(std::string& out, std::string_view text,
                      JsonStyle style = JsonStyle::Stored);


}  // namespace vantarel
