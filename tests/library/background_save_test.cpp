// Saves leave the main thread: the fake holds each write until the test runs
// it, as a worker would finish it later.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace vantarel::testing {
namespace {

// Launches with the sample library first and only then holds writes and notes their count, so
// writesSince() leaves out anything the launch itself wrote. From then on a save sits in the fake
// until a test runs it, which makes the state during a write observable.
class BackgroundSaveTest : public AppTest {
protected:
    void SetUp() override {
        launchWith(sampleLibrary());
        fp.preferences.holdWrites = true;
        writesBefore = fp.preferences.writes;
    }
    int writesSince() const { return fp.preferences.writes - writesBefore; }
    int writesBefore = 0;
};

TEST_F(BackgroundSaveTest, ChangesDuringAWriteAreCoalescedIntoOneWriteOfTheNewest) {
    app->moveGroup("A", 1, 1);
    ASSERT_EQ(fp.preferences.pendingWrites(), 1u) << "the first change starts a write at once";
    // These 49 moves arrive while the first write is held and share a single waiting write. The
    // total is therefore 2 writes, not 50, and the second one stores x = 50.
    for (int x = 2; x <= 50; ++x) app->moveGroup("A", x, x);
    EXPECT_EQ(fp.preferences.pendingWrites(), 1u) << "nothing more starts while one runs";
    EXPECT_EQ(stored(), sampleLibrary()) << "nothing is on disk before the writer runs";

    // The first write lands, and its end starts the one waiting.
    EXPECT_EQ(fp.preferences.runPendingWrites(), 2);
    EXPECT_EQ(writesSince(), 2);
    EXPECT_EQ(stored()[0]->x, 50);
    EXPECT_EQ(fp.preferences.pendingWrites(), 0u);
}

TEST_F(BackgroundSaveTest, WritesLandInTheOrderOfTheChanges) {
    std::vector<std::int64_t> landed;
    app->moveGroup("A", 1, 1);
    app->moveGroup("A", 2, 2);
    // One write at a time: the one held is always the oldest not yet written.
    while (fp.preferences.pendingWrites() > 0) {
        ASSERT_EQ(fp.preferences.pendingWrites(), 1u);
        fp.preferences.runNextWrite();
        // Read after each write, not once at the end, so that writes landing in the wrong order
        // would show.
        landed.push_back(stored()[0]->x);
    }
    EXPECT_EQ(landed, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(BackgroundSaveTest, AWriteHoldsTheLibraryAsItWasWhenItStarted) {
    app->moveGroup("A", 1, 1);
    // Taken between the first move and the later changes: A is at 1 and B still has its old size.
    // The second write has to carry both the resize and the move to 7.
    const Library atStart = app->groups;
    app->resizeGroup("B", 300, 320);
    app->moveGroup("A", 7, 7);
    fp.preferences.runNextWrite();
    EXPECT_EQ(stored(), atStart) << "later changes do not reach a running write";
    fp.preferences.runNextWrite();
    EXPECT_EQ(stored(), app->groups);
    EXPECT_EQ(stored()[1]->w, 300);
}

TEST_F(BackgroundSaveTest, QuittingWaitsForTheRunningAndTheWaitingWrite) {
    app->moveGroup("A", 1, 1);
    app->moveGroup("A", 9, 9);
    // No write is run by hand here, so terminate() itself has to finish the held write and then
    // the one behind it.
    app->terminate();
    EXPECT_TRUE(fp.application.terminated);
    EXPECT_EQ(fp.preferences.pendingWrites(), 0u);
    EXPECT_EQ(stored(), app->groups);
    EXPECT_EQ(stored()[0]->x, 9);
}

TEST_F(BackgroundSaveTest, FailureIsToldWhenTheWriteEndsAndTheNextChangeRetries) {
    fp.preferences.failWrites = true;
    app->moveGroup("A", 1, 1);
    EXPECT_TRUE(boardNotices().empty()) << "nothing is known before the write ends";
    fp.preferences.runPendingWrites();
    auto notices = boardNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]["kind"], "error");
    EXPECT_NE(notices[0]["detail"].get<std::string>().find(fp.preferences.failReason),
              std::string::npos);
    // After a failure the store and the memory differ until a later change saves again.
    EXPECT_EQ(stored(), sampleLibrary());
    EXPECT_EQ(app->groups[0]->x, 1) << "the change is kept in memory";

    fp.preferences.failWrites = false;
    app->moveGroup("A", 2, 2);
    fp.preferences.runPendingWrites();
    EXPECT_EQ(stored(), app->groups);
    notices = boardNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1]["title"], "Saved");
    // The shared id ties the success to the error notice it answers.
    EXPECT_EQ(notices[1]["id"], notices[0]["id"]);
}

TEST_F(BackgroundSaveTest, FailedWriteIsRetriedByTheChangeWaitingBehindIt) {
    fp.preferences.failWrites = true;
    app->moveGroup("A", 1, 1);
    app->moveGroup("A", 2, 2);
    fp.preferences.runNextWrite();
    EXPECT_EQ(boardNotices().back()["kind"], "error");
    ASSERT_EQ(fp.preferences.pendingWrites(), 1u) << "the waiting change is the retry";
    // The waiting write has started but not yet run. Clearing the flag now is enough, because the
    // fake applies it when a write runs, not when it is queued.
    fp.preferences.failWrites = false;
    fp.preferences.runNextWrite();
    EXPECT_EQ(stored()[0]->x, 2);
    EXPECT_EQ(boardNotices().back()["title"], "Saved");
}

TEST_F(BackgroundSaveTest, LaunchHistoryIsWrittenInTheBackgroundToo) {
    app->executeLink("a1");
    fp.mainQueue.drain();
    EXPECT_EQ(fp.preferences.values.count(kLaunchHistoryKey), 0u);
    fp.preferences.runPendingWrites();
    EXPECT_EQ(fp.preferences.values.count(kLaunchHistoryKey), 1u);
}

TEST_F(BackgroundSaveTest, OutcomeAfterTheControllerIsGoneIsDropped) {
    app->moveGroup("A", 1, 1);
    // The controller is destroyed while its write is held. The write must still land, from data of
    // its own, and its end must not reach back into the destroyed controller.
    app.reset();
    EXPECT_EQ(fp.preferences.runPendingWrites(), 1);
    EXPECT_EQ(stored()[0]->x, 1);
}

}  // namespace
}  // namespace vantarel::testing
