/*
 * Checks which onsets the detector reports, when, and with what times. Most tests skip the frame
 * loop: they move the audio to a chosen clip position and call LateUpdate by hand, so the edges of
 * the look-ahead window can be hit exactly. Reports collect in one vector shared by the helpers.
 * The last test runs real frames instead, to cover the order of the song's loop check and the
 * look-ahead.
 */
#include "gameplay/notes/NotesDetector.h"

#include <gtest/gtest.h>

#include <vector>

#include "NotesScene.h"

namespace {

using gameplay::NotesDetector;
using gameplay::OnsetInfo;
using gameplay::PlayableSong;

class NotesDetectorTest : public ::testing::Test {
protected:
    // Does not subscribe to the detector: a test calls Listen itself and can therefore let onsets
    // pass unheard first.
    void Start(std::vector<float> onsets, float anticipation = 2.0f, float clipSeconds = 180.0f,
               float speed = 1.0f) {
        song = &notes_test::MakeSong(runtime, clipSeconds, std::move(onsets), speed);
        detector.Initialize(anticipation, *song);
        song->StartGame();
    }
    void Listen() {
        listening = detector.OnNoteDetected.Connect(
            [this](const OnsetInfo& info) { reports.push_back(info); });
    }
    // One frame's look-ahead with the audio at position (clip seconds).
    void LookAt(float position) {
        song->_source->SetTime(position);
        detector.LateUpdate();
    }
    [[nodiscard]] std::vector<float> Reported() const {
        std::vector<float> times;
        for (const OnsetInfo& info : reports) {
            times.push_back(info._timeStamp);
        }
        return times;
    }

    // Comes first because the detector below is a component created in it, held only by reference.
    engine::Runtime runtime;
    NotesDetector& detector = runtime.CreateObject("NotesController").AddComponent<NotesDetector>();
    PlayableSong* song = nullptr;
    engine::ScopedConnection listening;
    std::vector<OnsetInfo> reports;
};

TEST_F(NotesDetectorTest, ReportsEachOnsetOnceWhenItEntersTheWindow) {
    Start({5.0f, 5.5f});
    Listen();
    // 5.0 is exactly 2.0 ahead, so the far edge of the window counts as inside. At 3.4 the onset
    // at 5.5 is still 2.1 ahead, and at 3.5 it enters.
    LookAt(3.0f);
    EXPECT_EQ(Reported(), (std::vector<float>{5.0f}));
    LookAt(3.4f);
    EXPECT_EQ(Reported(), (std::vector<float>{5.0f}));
    LookAt(3.5f);
    LookAt(3.6f);
    EXPECT_EQ(Reported(), (std::vector<float>{5.0f, 5.5f}));
    EXPECT_FLOAT_EQ(reports[0]._timeLeftToSound, 2.0f);
    EXPECT_FLOAT_EQ(reports[1]._timeLeftToSound, 2.0f);
}

TEST_F(NotesDetectorTest, AnOnsetMustStillBeAtLeastASecondAhead) {
    Start({0.8f, 11.0f, 20.0f});
    Listen();
    LookAt(0.01f);    // 0.8 is never a second ahead once playback runs
    // The near limit is inclusive: 11.0 - 10.0 = 1.0 is just enough.
    LookAt(10.0f);    // 11.0 is exactly 1.0 ahead when the window first covers it: selected
    LookAt(19.001f);  // 20.0 is 0.999 ahead when first covered: never reported
    LookAt(19.5f);
    EXPECT_EQ(Reported(), (std::vector<float>{11.0f}));
}

TEST_F(NotesDetectorTest, TwoOnsetsWithTheSameTimeStampAreOneReport) {
    Start({7.0f, 7.0f, 7.25f});
    Listen();
    // One look covers both times, 1.5 and 1.75 ahead, and reports them in order. What was reported
    // is told apart by time stamp, so the second 7.0 adds nothing.
    LookAt(5.5f);
    EXPECT_EQ(Reported(), (std::vector<float>{7.0f, 7.25f}));
    EXPECT_TRUE(detector.WasDetected(7.0f));
}

TEST_F(NotesDetectorTest, TimesAreRealSecondsAtThePresentPitch) {
    Start({11.5f}, 2.0f, 180.0f, 1.5f);
    Listen();
    LookAt(10.0f);
    ASSERT_EQ(reports.size(), 1u);
    // 10 / 1.5 = 6.6667 real seconds have been played, and the 1.5 clip seconds still to go last
    // 1.5 / 1.5 = 1 second.
    EXPECT_NEAR(reports[0]._songCurrentTime, 6.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(reports[0]._timeLeftToSound, 1.0f);
    EXPECT_FLOAT_EQ(reports[0]._onset.timestamp, 11.5f);
}

TEST_F(NotesDetectorTest, WithoutAListenerOnsetsAreStillMarkedReported) {
    Start({5.0f, 6.0f});
    LookAt(3.0f);
    Listen();
    // 5.0 is still 1.5 ahead and would be reported now, had the unheard look at 3.0 not used it
    // up.
    LookAt(3.5f);
    LookAt(4.0f);
    EXPECT_EQ(Reported(), (std::vector<float>{6.0f}));
}

TEST_F(NotesDetectorTest, ALoopOrALossLetsEveryOnsetBeReportedAgain) {
    Start({5.0f});
    Listen();
    LookAt(3.5f);
    // The onset is in the window at each of the three looks, so only the reset by the loop and
    // then by the loss lets it through again.
    song->DoSongLoop();  // raises OnSongLoop
    LookAt(3.5f);
    detector.HandleLevelFinished();
    LookAt(3.5f);
    EXPECT_EQ(Reported(), (std::vector<float>{5.0f, 5.0f, 5.0f}));
}

TEST_F(NotesDetectorTest, ANotePlayingSongOrAWindowUnderASecondReportsNothing) {
    Start({5.0f});
    Listen();
    song->HandleLevelFinished();
    // 5.0 is 1.5 ahead here, so only the stopped song keeps it from being reported.
    song->_source->SetTime(3.5f);
    detector.LateUpdate();  // stopped
    EXPECT_TRUE(reports.empty());

    engine::Runtime fresh;
    PlayableSong& fast = notes_test::MakeSong(fresh, 180.0f, {5.0f}, 2.5f);
    NotesDetector& small = fresh.CreateObject("n").AddComponent<NotesDetector>();
    // The window is 2 / 2.5 = 0.8 real seconds, shorter than the one second an onset must be
    // ahead, so no position can satisfy both.
    small.Initialize(2.0f / 2.5f, fast);
    fast.StartGame();
    int count = 0;
    engine::ScopedConnection c = small.OnNoteDetected.Connect([&](const OnsetInfo&) { ++count; });
    // Sweeps from the moment the onset enters the window, 2 clip seconds ahead, until it sounds.
    for (float t = 3.0f; t < 5.0f; t += 0.01f) {
        fast._source->SetTime(t);
        small.LateUpdate();
    }
    EXPECT_EQ(count, 0);
}

TEST_F(NotesDetectorTest, OnlyOnsetsInsideTheClipAreLoadedAndTearDownForgetsTheSong) {
    Start({1.5f, 2.0f, 3.5f, 4.5f}, 2.0f, 4.0f);
    // The onset at 4.5 lies beyond the 4 second clip and is left out.
    EXPECT_EQ(detector._onsets.size(), 3u);
    EXPECT_EQ(song->OnSongLoop.HandlerCount(), 1u);
    detector.HandleLevelDestroy();
    EXPECT_TRUE(detector._onsets.empty());
    EXPECT_EQ(song->OnSongLoop.HandlerCount(), 0u);
    detector.LateUpdate();  // no song: nothing to do
}

TEST_F(NotesDetectorTest, TheFrameLoopReportsAfterTheSongsLoopCheck) {
    // Clip of 4 s with an onset at 3.5: reported at 1.5 in every loop, pitch rising each time.
    Start({3.5f}, 2.0f, 4.0f);
    Listen();
    // 11 seconds hold the three loops, about 10.97 s together, but end before a fourth report
    // could come.
    for (int i = 0; i < 60 * 11; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    ASSERT_EQ(reports.size(), 3u);  // loops of 4 s, 3.64 s, 3.33 s
    // The window's edge is noticed at the next frame, so a report may be up to one frame late. The
    // same 2 clip seconds last less real time as the pitch rises: 2 / 1.1 = 1.82 s.
    EXPECT_NEAR(reports[0]._timeLeftToSound, 2.0f, 1.0f / 60.0f);
    EXPECT_NEAR(reports[1]._timeLeftToSound, 2.0f / 1.1f, 1.0f / 60.0f);
    EXPECT_NEAR(reports[2]._timeLeftToSound, 2.0f / 1.2f, 1.0f / 60.0f);
}

}  // namespace
