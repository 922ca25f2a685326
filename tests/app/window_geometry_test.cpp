// Where the main window is put at start, and when its place is kept.
#include <algorithm>

#include "app/window_geometry.h"
#include "support/fixture.h"

namespace vantarel::testing {
namespace {

using platform::Monitor;
using platform::Rect;
using Kind = Placement::Kind;

constexpr platform::Size kDefault{900, 650};
constexpr platform::Size kMin{600, 400};

// A 1920x1080 primary with a 30-pixel panel on top, and a 1280x1024 monitor
// to its right with no panel.
const std::vector<Monitor> kTwoMonitors{{{0, 30, 1920, 1050}, true}, {{1920, 0, 1280, 1024}, false}};

// One row: the stored place, if there is one, the desktop it meets and the expected outcome. The
// frame counts in full for Frame, by its size for SizeOnly, whose position is left at zero, and
// not at all for Center.
struct PlaceCase {
    const char* name;
    std::optional<Rect> saved;
    Desktop desktop;
    Kind kind;
    Rect frame;
};

// A saved place goes to the monitor it overlaps most, or to the primary if it overlaps none, and
// is then resized and shifted to fit the area beside the panel. At x 1500 and 600 wide, 420 pixels
// lie on the primary and 180 on the second, so it ends at 1920 - 600 = 1320. With nothing saved
// the default size is centred: (1280 - 900) / 2 = 190 and (1024 - 650) / 2 = 187 on the second
// monitor.
TEST(PlaceWindow, KeepsTheSavedPlaceOnAVisibleMonitorOrCentresUnderThePointer) {
    // The desktop's values are whether windows can be placed, the monitors, and the pointer if it
    // is known. The primary is found by its flag and not by its position in the list, which the
    // row with the swapped monitors checks.
    const PlaceCase cases[] = {
        {"saved on the primary: exactly", Rect{100, 200, 1000, 700}, {true, kTwoMonitors, {}},
         Kind::Frame, {100, 200, 1000, 700}},
        {"saved on the second monitor: exactly", Rect{2000, 50, 800, 600},
         {true, kTwoMonitors, {}}, Kind::Frame, {2000, 50, 800, 600}},
        {"under the panel: moved down", Rect{100, 0, 1000, 700}, {true, kTwoMonitors, {}},
         Kind::Frame, {100, 30, 1000, 700}},
        {"mostly on the second, overhanging its right edge: pulled in there",
         Rect{2700, 100, 1000, 700}, {true, kTwoMonitors, {}}, Kind::Frame,
         {2200, 100, 1000, 700}},
        {"astride both, mostly on the primary: wholly on the primary", Rect{1500, 100, 600, 500},
         {true, kTwoMonitors, {}}, Kind::Frame, {1320, 100, 600, 500}},
        {"on a monitor that is gone: on the primary", Rect{3400, 100, 800, 600},
         {true, kTwoMonitors, {}}, Kind::Frame, {1120, 100, 800, 600}},
        {"gone, the primary listed second", Rect{-2000, 100, 800, 600},
         {true, {kTwoMonitors[1], kTwoMonitors[0]}, {}}, Kind::Frame, {0, 100, 800, 600}},
        {"larger than the monitor: shrunk to it", Rect{2000, 0, 1600, 1200},
         {true, kTwoMonitors, {}}, Kind::Frame, {1920, 0, 1280, 1024}},
        {"smaller than the least size: grown", Rect{100, 100, 200, 100}, {true, kTwoMonitors, {}},
         Kind::Frame, {100, 100, 600, 400}},
        {"none saved: centred on the monitor under the pointer", std::nullopt,
         {true, kTwoMonitors, platform::Point{2500, 500}}, Kind::Frame,
         {1920 + 190, 187, 900, 650}},
        {"none saved, pointer on the primary", std::nullopt,
         {true, kTwoMonitors, platform::Point{10, 500}}, Kind::Frame, {510, 30 + 200, 900, 650}},
        {"none saved, pointer unknown: the primary", std::nullopt, {true, kTwoMonitors, {}},
         Kind::Frame, {510, 230, 900, 650}},
        {"none saved, a monitor smaller than the default size", std::nullopt,
         {true, {{{0, 0, 800, 600}, true}}, {}}, Kind::Frame, {0, 0, 800, 600}},
        {"Wayland: the saved size only", Rect{100, 200, 1000, 700}, {false, kTwoMonitors, {}},
         Kind::SizeOnly, {0, 0, 1000, 700}},
        {"Wayland, none saved: the desktop centres it", std::nullopt, {false, {}, {}},
         Kind::Center, {}},
        {"no monitor known: the saved size only", Rect{100, 200, 1000, 700}, {true, {}, {}},
         Kind::SizeOnly, {0, 0, 1000, 700}},
    };
    for (const auto& c : cases) {
        const Placement placed = placeWindow(c.saved, kDefault, kMin, c.desktop);
        EXPECT_EQ(placed.kind, c.kind) << c.name;
        // With Center the desktop chooses the place, so there is no frame to compare.
        if (c.kind != Kind::Center) {
            EXPECT_EQ(placed.frame, c.frame) << c.name;
        }
    }
}

TEST(KeptOnScreen, CountsTheDecorationsTheWindowManagerAdds) {
    // The width and height the frame adds in total. The rectangles give the content's size, so at
    // y 470 a height of 600 ends at 1070 and seems to fit, but with 24 more it reaches 1094, past
    // 1080.
    const platform::Size titleBar{2, 24};
    // Fits by its content alone, not with its title bar: moved up by it.
    EXPECT_EQ(keptOnScreen({100, 470, 800, 600}, titleBar, kTwoMonitors),
              (Rect{100, 1080 - 624, 800, 600}));
    // Pulled left on the second monitor, whose right edge it overhangs.
    EXPECT_EQ(keptOnScreen({2500, 0, 800, 600}, titleBar, kTwoMonitors),
              (Rect{3200 - 802, 0, 800, 600}));
    // Taller than the monitor with its title bar: the content gives way.
    EXPECT_EQ(keptOnScreen({1920, 0, 800, 1024}, titleBar, kTwoMonitors),
              (Rect{1920, 0, 800, 1000}));
    // No value means leave the window alone, both when it already fits and, in the next check,
    // when no monitor is known to fit it to.
    EXPECT_EQ(keptOnScreen({100, 30, 800, 600}, titleBar, kTwoMonitors), std::nullopt);
    EXPECT_EQ(keptOnScreen({100, 30, 800, 600}, titleBar, {}), std::nullopt);
}

class WindowGeometryTest : public AppTest {
protected:
    // Sets the screens, pointer and stored text before launching, as the window is placed during
    // the launch. The pointer is on the second monitor, so a default placement can be told from
    // one on the primary. Without a stored value the preference is left absent.
    void startOnTwoMonitors(std::optional<std::string> stored) {
        fp.windows.screens = kTwoMonitors;
        fp.windows.pointerAt = platform::Point{2500, 500};
        if (stored) fp.preferences.values["windowGeometry"] = *stored;
        launchWith(sampleLibrary());
    }
    // Returns an empty string when nothing has been stored, so tests can compare without checking
    // for the key first.
    std::string stored() {
        auto found = fp.preferences.values.find("windowGeometry");
        return found == fp.preferences.values.end() ? "" : std::get<std::string>(found->second);
    }
};

TEST_F(WindowGeometryTest, TheSavedPlaceIsRestoredBeforeTheWindowIsShown) {
    startOnTwoMonitors("2000,50,800,600");
    auto& calls = mainWindow().calls;
    const auto frame = std::find(calls.begin(), calls.end(), "setFrame");
    const auto shown = std::find(calls.begin(), calls.end(), "makeKeyAndOrderFront");
    ASSERT_NE(frame, calls.end());
    // Both iterators point into the same list of calls, so the smaller one came first. Placing the
    // window after showing it would make it jump.
    EXPECT_LT(frame, shown);
    EXPECT_EQ(mainWindow().rect, (Rect{2000, 50, 800, 600}));
    EXPECT_FALSE(mainWindow().centered);
}

// Two corrections happen at different times. Before showing, the content alone is fitted: 1080 -
// 600 = 480. Once the title bar is known, its 24 pixels are taken off too, giving 456. After that
// the place belongs to the user, even when part of the window is off the screen.
TEST_F(WindowGeometryTest, OnceOnScreenItIsMovedInByItsDecorationsButNeverAgain) {
    startOnTwoMonitors("100,700,800,600");  // the primary ends at 1080
    EXPECT_EQ(mainWindow().rect, (Rect{100, 480, 800, 600}));
    mainWindow().decorationSize = platform::Size{0, 24};
    // The first report with known decorations sets off the single correction; the report after it
    // is the one whose place is checked in the store.
    mainWindow().userMoved(mainWindow().rect);  // first shown
    EXPECT_EQ(mainWindow().rect, (Rect{100, 456, 800, 600}));
    mainWindow().userMoved(mainWindow().rect);  // that move settled
    EXPECT_EQ(stored(), "100,456,800,600");
    mainWindow().userMoved({100, 900, 800, 600});  // dragged half off by the user
    // The bottom would be at 1500, well below the screen, and still it is neither moved nor
    // refused for saving.
    EXPECT_EQ(mainWindow().rect, (Rect{100, 900, 800, 600}));
    EXPECT_EQ(stored(), "100,900,800,600");
}

TEST_F(WindowGeometryTest, NoCheckBeforeTheDecorationsAreKnown) {
    startOnTwoMonitors("100,700,800,600");
    // This report comes without a decoration size, so it must not use up the one correction. If it
    // did, the later report could not move the window to 456.
    mainWindow().userMoved(mainWindow().rect);  // settled, not yet on screen
    EXPECT_EQ(mainWindow().rect, (Rect{100, 480, 800, 600}));
    mainWindow().decorationSize = platform::Size{0, 24};
    mainWindow().userMoved(mainWindow().rect);
    EXPECT_EQ(mainWindow().rect, (Rect{100, 456, 800, 600}));
}

// Text that is not four numbers counts as nothing saved: 1920 + 190 = 2110 across and 187 down on
// the pointer's monitor.
TEST_F(WindowGeometryTest, GarbageStoredGivesTheDefaultUnderThePointer) {
    startOnTwoMonitors("wide,and,tall");
    EXPECT_EQ(mainWindow().rect, (Rect{2110, 187, 900, 650}));
}

TEST_F(WindowGeometryTest, OnWaylandOnlyTheSizeIsRestored) {
    // Windows cannot be placed by the program here, so the stored 2000,50 has to be ignored and
    // the window centred, while 800 by 600 is still used.
    fp.windows.placeable = false;
    fp.preferences.values["windowGeometry"] = std::string("2000,50,800,600");
    launchWith(sampleLibrary());
    auto& calls = mainWindow().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setFrame"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setSize"), 1);
    EXPECT_TRUE(mainWindow().centered);
    EXPECT_EQ(mainWindow().rect.width, 800);
    EXPECT_EQ(mainWindow().rect.height, 600);
}

TEST_F(WindowGeometryTest, AMoveIsSavedOnceItSettlesAndOnlyWhenItChanged) {
    startOnTwoMonitors(std::nullopt);
    // Taken after the launch so that writes made by starting up do not count.
    const int writesAtStart = fp.preferences.writes;
    EXPECT_EQ(stored(), "") << "nothing is written until the window is moved";
    mainWindow().userMoved({300, 200, 1000, 700});
    EXPECT_EQ(stored(), "300,200,1000,700");
    EXPECT_EQ(fp.preferences.writes, writesAtStart + 1);
    mainWindow().userMoved({300, 200, 1000, 700});
    // Hiding saves the place as well, so this shows that it too skips a place that has not
    // changed.
    app->hideWindow();
    EXPECT_EQ(fp.preferences.writes, writesAtStart + 1) << "the same place is not written again";
    EXPECT_FALSE(mainWindow().visible);
}

TEST_F(WindowGeometryTest, HidingKeepsThePlaceEvenWithNoSettleHeard) {
    startOnTwoMonitors(std::nullopt);
    // Set directly and not through userMoved, so no settling is reported and hiding is the one
    // chance to save the place. The test goes through both toggleWindow and hideWindow.
    mainWindow().rect = {40, 50, 700, 500};  // moved; its settling not told yet
    app->toggleWindow();
    EXPECT_FALSE(mainWindow().visible);
    EXPECT_EQ(stored(), "40,50,700,500");
    mainWindow().rect = {60, 70, 700, 500};
    app->showWindow();
    app->hideWindow();
    EXPECT_EQ(stored(), "60,70,700,500");
}

TEST_F(WindowGeometryTest, ASettingsFileThatCannotBeWrittenIsTriedAgainAtTheNextMove) {
    startOnTwoMonitors(std::nullopt);
    fp.preferences.failWrites = true;
    mainWindow().userMoved({300, 200, 1000, 700});
    EXPECT_EQ(stored(), "");
    fp.preferences.failWrites = false;
    // The same rectangle as before, on purpose. If the failed write had been remembered as saved,
    // this one would be skipped as unchanged and the place lost.
    mainWindow().userMoved({300, 200, 1000, 700});
    EXPECT_EQ(stored(), "300,200,1000,700");
}

}  // namespace
}  // namespace vantarel::testing
