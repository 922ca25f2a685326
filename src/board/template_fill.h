#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resources.h"

namespace vantarel {

using Replacement = std::pair<std::string_view, std::string_view>;

// Replaces every occurrence of each placeholder in one left-to-right pass.
// Inserted text is never scanned again, so a value that holds a placeholder
// stays as it is. Where two placeholders start at the same place, the first
// listed wins.
std::string fillTemplate(std::string_view text, const std::vector<Replacement>& replacements);

// The resource "name.type" read whole; nothing when it is missing, cannot be
// read or is not valid UTF-8.
std::optional<std::string> readTemplate(platform::Resources& resources, const std::string& name,
                                        const std::string& type);

// The one-line page shown in place of a missing template.
std::string missingTemplatePage(const std::string& fileName);

// A dialog page: the template "name.html" filled with `replacements`, with
// the style sheet the dialogs share in place of {{DIALOG_STYLE}} and their
// shared script (dialog-common.js) in place of {{DIALOG_SCRIPT}}. Without
// that sheet the dialog still works, unstyled; without the template, or
// without the script it asks for, it is the missing-template page.
std::string dialogPage(platform::Resources& resources, const std::string& name,
                       std::vector<Replacement> replacements);

}  // namespace vantarel
