/*
 * Decides which stored colours may reach a page unchanged. `isPlainColour` accepts a short or long
 * hex form or a name from the sorted table, and `shownColour` uses it to pick between the stored
 * text and a fallback. Neither changes the stored value.
 */
#include "library/colours.h"

#include <algorithm>
#include <array>

namespace vantarel {

namespace {

// The CSS named colours, sorted; "transparent" is one too.
constexpr std::array<std::string_view, 149> kNames = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black",
    "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse",
    "chocolate", "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan",
    "darkgoldenrod", "darkgray", "darkgreen", "darkgrey", "darkkhaki", "darkmagenta",
    "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen",
    "darkslateblue", "darkslategray", "darkslategrey", "darkturquoise", "darkviolet", "deeppink",
    "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick", "floralwhite", "forestgreen",
    "fuchsia", "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "green", "greenyellow",
    "grey", "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki", "lavender",
    "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
    "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue",
    "lightyellow", "lime", "limegreen", "linen", "magenta", "maroon", "mediumaquamarine",
    "mediumblue", "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue",
    "mediumspringgreen", "mediumturquoise", "mediumvioletred", "midnightblue", "mintcream",
    "mistyrose", "moccasin", "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange",
    "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise", "palevioletred",
    "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple", "rebeccapurple",
    "red", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen",
    "seashell", "sienna", "silver", "skyblue", "slateblue", "slategray", "slategrey", "snow",
    "springgreen", "steelblue", "tan", "teal", "thistle", "tomato", "transparent", "turquoise",
    "violet", "wheat", "white", "whitesmoke", "yellow", "yellowgreen"};

// Compares ASCII ranges directly, so the result does not depend on the locale.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool isPlainColour(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        // Counts the digits after "#": "#1a202c" has six and passes, while "#1234" and the
        // eight-digit form with alpha are refused.
        const std::string_view digits = value.substr(1);
        return (digits.size() == 3 || digits.size() == 6) &&
               std::all_of(digits.begin(), digits.end(), isHexDigit);
    }
    // The longest name is 20 letters; anything longer is no name.
    if (value.empty() || value.size() > 20) return false;
    // Works on a lower-case copy, since the table is lower case. Any character other than an ASCII
    // letter ends the check, so "rgb(0,0,0)" fails at its bracket.
    std::string lower(value);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return false;
    }
    // Binary search needs `kNames` in strict alphabetical order; a name added out of place could
    // be missed, or hide others.
    return std::binary_search(kNames.begin(), kNames.end(), std::string_view(lower));
}

// Gives back a reference to one of its two arguments, not a copy, so both must outlive the use of
// the result.
const std::string& shownColour(const std::string& stored, const std::string& fallback) {
    return stored.empty() || isPlainColour(stored) ? stored : fallback;
}

}  // namespace vantarel
