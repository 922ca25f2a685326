#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "platform/launcher.h"

namespace vantarel {

// A button on a notice: pressing it posts `message` back from the board page.
struct NoticeAction {
    std::string label;
    nlohmann::json message;
};

// A short message for the user: shown in the board page when it is on screen,
// as a desktop notification when it is not.
struct Notice {
    enum class Kind { Error, Info };
    Kind kind = Kind::Error;
    std::string title;   // what happened, one short sentence
    std::string detail;  // why, or what to do; may hold several lines
    // A later notice with the same id takes this one's place; empty: none does.
    std::string id = {};
    std::optional<NoticeAction> action = {};
    // Stays until dismissed instead of going after a while: for a state the
    // user must act on.
    bool persistent = false;
};

// Ids of notices that stand for one state each, so that a newer one replaces the older.
inline constexpr const char* kUndoNoticeId = "undo";
inline constexpr const char* kSaveNoticeId = "library-save";
inline constexpr const char* kStoreNoticeId = "library-file";

// `value` written as a script literal for a page call.
std::string scriptLiteral(const nlohmann::json& value);

// The board page call that shows `notice` (text only, never markup).
std::string noticeScript(const Notice& notice);

// The board page call that takes the notice with `id` away, if shown.
std::string withdrawNoticeScript(const std::string& id);

// The board page call that marks the links of `report` as unable to work and
// clears the marks of every other link.
std::string healthScript(const platform::HealthReport& report);

}  // namespace vantarel
