/*
 * Tests a dialog's texts in the order given and stops at the first fault, so the page gets one
 * message at a time and the caller knows to abandon its save.
 */
#include "dialogs/field_errors.h"

#include "dialogs/pickers.h"
#include "library/text_rules.h"

namespace vantarel {

bool showFieldError(platform::WebView* dialog, std::initializer_list<DialogField> fields) {
    for (const DialogField& field : fields) {
        const TextFault fault = textFault(field.text, field.maxCharacters);
        if (fault == TextFault::None) continue;
        // The same words as the page's own check.
        const std::string message =
            fault == TextFault::Nul
                ? "A NUL character (U+0000) cannot be saved."
                : "At most " + withThousands(field.maxCharacters) + " characters can be saved here.";
        // Without a dialog the text is still refused; only the message is lost.
        if (dialog) dialog->evaluateJavaScript(scriptCall("showFieldError", {field.name, message}));
        return true;
    }
    return false;
}

}  // namespace vantarel
