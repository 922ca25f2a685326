#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/records.h"

namespace vantarel {

// Stored: the interchange form as files and preferences hold it.
// Script: the same value made safe to stand inside an HTML <script> element:
// every "<" is written as the escape \u003c.
// AsciiScript: Script in plain ASCII, which a web engine holds at one byte a
// character (text with any other character takes two): characters beyond
// ASCII, and "'", are written as \u escapes ("/" stays as it is).
// QuotedAsciiScript: the AsciiScript text with each backslash doubled, as it
// stands inside a single-quoted script string literal.
enum class JsonStyle { Stored, Script, AsciiScript, QuotedAsciiScript };

// The interchange form of links, groups and the library: compact JSON, members
// in a fixed order, non-ASCII written as raw UTF-8 and "/" written as "\/".
// Writing fails (gives nothing) when a string is not valid UTF-8.
std::optional<std::string> encodeLink(const QuickLink& link, JsonStyle style = JsonStyle::Stored);
std::optional<std::string> encodeGroup(const LinkGroup& group,
                                       JsonStyle style = JsonStyle::Stored);
std::optional<std::string> encodeLibrary(const Library& groups,
                                         JsonStyle style = JsonStyle::Stored);

// Reading is all or nothing: any member of the wrong kind, a missing required
// member, an integer outside the signed 64-bit range or a text the records
// may not hold (library/text_rules.h) fails the whole read, so a file is
// never taken in with records silently left out.
// A library may start with a UTF-8 byte order mark, which is skipped.
// Identifiers come out unique: a group or link whose identifier an earlier
// one has gets a fresh one (renameRepeatedIdentifiers).
std::optional<QuickLink> decodeLink(std::string_view json);
std::optional<LinkGroup> decodeGroup(std::string_view json);
std::optional<Library> decodeLibrary(std::string_view json);
// The same; when a text is what fails it, `problem` says which and why for
// the user ("Group 2, link 3: the payload is longer than 65,536 characters."),
// else it is left empty.
std::optional<Library> decodeLibrary(std::string_view json, std::string& problem);

bool isValidUtf8(std::string_view text);

// A number read as a double, as the integer it holds: nothing unless it is a
// whole number within the signed 64-bit range (10.5 and 2^63 give nothing).
std::optional<std::int64_t> wholeInt64(double value);

// Appends `text` as a JSON string literal. False when `text` is not valid UTF-8.
bool appendJsonString(std::string& out, std::string_view text,
                      JsonStyle style = JsonStyle::Stored);

// Appends one compact JSON object to `out`, member by member in the order
// called. Once a string is not valid UTF-8 the object is marked failed.
class JsonObjectWriter {
public:
    JsonObjectWriter(std::string& out, JsonStyle style);
    JsonObjectWriter& string(const char* key, std::string_view value);
    JsonObjectWriter& integer(const char* key, std::int64_t value);
    JsonObjectWriter& boolean(const char* key, bool value);
    // Starts a member whose value the caller appends to `out` itself.
    void key(const char* key);
    bool ok() const { return ok_; }
    // Ends the object; false when any string failed.
    bool close();

private:
    std::string& out_;
    JsonStyle style_;
    bool first_ = true;
    bool ok_ = true;
};

// A group's own members, all but its links, in stored order: shared by the
// stored form and the board page's form, which sends the links apart.
void writeGroupFields(JsonObjectWriter& object, const LinkGroup& group);
// The same with the colours given: the board shows only plain ones.
void writeGroupFields(JsonObjectWriter& object, const LinkGroup& group,
                      const std::string& headerColor, const std::string& bgColor);
// Appends the links as one JSON array; false when a string is not valid UTF-8.
bool appendLinkList(std::string& out, const SharedLinks& links, JsonStyle style);

}  // namespace vantarel
