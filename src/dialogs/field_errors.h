#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

#include "platform/windows.h"

namespace vantarel {

struct DialogField {
    const char* name;  // the field's name in the dialog page
    const std::string& text;
    std::size_t maxCharacters;
};

// Shows in the dialog page the first field whose text no record may hold,
// under that field (the page's own showFieldError, the words the page itself
// uses), and gives true; false when every text may be saved.
bool showFieldError(platform::WebView* dialog, std::initializer_list<DialogField> fields);

}  // namespace vantarel
