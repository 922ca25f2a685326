#pragma once
#include <string>
#include <string_view>

namespace vantarel {

// A colour the pages may use as it is: "#rrggbb" (the form the dialogs
// write), "#rgb", or a CSS colour name, in any case. Nothing else: a
// function, a variable or any other syntax could make a page fetch or
// depend on something outside it. The board page applies the same rule.
bool isPlainColour(std::string_view value);

// What the board shows for a stored colour: the colour where it is plain or
// empty (no colour), else `fallback`. The library keeps what it holds.
const std::string& shownColour(const std::string& stored, const std::string& fallback);

// The colours new records get (records.h).
inline const std::string kDefaultLinkColour = "#3b82f6";
inline const std::string kDefaultHeaderColour = "#1a202c";
inline const std::string kDefaultGroupColour = "#2d3748";

}  // namespace vantarel
