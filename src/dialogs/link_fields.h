#pragma once
#include <optional>
#include <string>

#include "app/app_delegate.h"

namespace vantarel {

// The five link fields of a "save" or "duplicate" body; nothing when one is
// missing or not a string.
std::optional<QuickLink> linkFieldsFrom(const MessageBody& body);

// Sets on `current` each field whose `submitted` value differs from the one
// the dialog showed, so what another program changed in the others stays.
void applyChangedFields(QuickLink& current, const QuickLink& shown, const QuickLink& submitted);

// The page asks to add its values as a new record: it was told its own is gone.
bool addAsNewAsked(const MessageBody& body);

// What the open dialog edits was removed meanwhile: the page shows `what`
// followed by where "Add as New" puts the values, and offers that in place of Save.
void tellDialogTargetGone(AppDelegate& app, const std::string& what, const std::string& where);

// Text in curly quotes, as the dialogs name a record.
inline std::string quotedName(const std::string& text) { return "\u201C" + text + "\u201D"; }

}  // namespace vantarel
