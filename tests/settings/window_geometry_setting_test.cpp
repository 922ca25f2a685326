// The main window's place as kept in the settings file, which a person may edit.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "settings/settings.h"

namespace vantarel::testing {
namespace {

// The text as it stands in the settings, and the rectangle expected from it; nullopt means the
// text is refused as a whole.
struct StoredCase {
    const char* text;
    std::optional<platform::Rect> read;
};

// Position may be negative but width and height must be above zero. A trailing comma counts as a
// further, empty field, and 99999999999 is refused because it does not fit in 32 bits.
TEST(WindowGeometrySetting, ReadsFourWholeNumbersAndNothingElse) {
    const StoredCase cases[] = {
        {"10,20,900,650", platform::Rect{10, 20, 900, 650}},
        {"-1280,-5,800,600", platform::Rect{-1280, -5, 800, 600}},  // a monitor left of the primary
        {" 10, 20 ,900 , 650 ", platform::Rect{10, 20, 900, 650}},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"10,20,900", std::nullopt},
        {"10,20,900,650,1", std::nullopt},
        {"10,20,900,650,", std::nullopt},
        {"10,,900,650", std::nullopt},
        {"10.5,20,900,650", std::nullopt},
        {"10,20,0,650", std::nullopt},
        {"10,20,900,-650", std::nullopt},
        {"10,20,99999999999,650", std::nullopt},
        {"0x10,20,900,650", std::nullopt},
    };
    for (const auto& c : cases) {
        fake::FakePreferences preferences;
        preferences.values["windowGeometry"] = std::string(c.text);
        EXPECT_EQ(Settings(preferences).windowGeometry(), c.read) << '"' << c.text << '"';
    }
}

TEST(WindowGeometrySetting, WhatIsWrittenReadsBack) {
    fake::FakePreferences preferences;
    Settings settings(preferences);
    // With nothing stored there is no rectangle, rather than one made of zeros.
    EXPECT_FALSE(settings.windowGeometry());
    ASSERT_TRUE(settings.setWindowGeometry({-300, 40, 1024, 700}));
    EXPECT_EQ(std::get<std::string>(preferences.values["windowGeometry"]), "-300,40,1024,700");
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments.
    EXPECT_EQ(settings.windowGeometry(), (platform::Rect{-300, 40, 1024, 700}));
}

}  // namespace
}  // namespace vantarel::testing
