/*
 * Exercises how a song notices that its looping clip has wrapped, by comparing the audio position
 * with an earlier one, and how it answers by counting the loop, raising the pitch and raising an
 * event. Many tests place the audio position by hand and run one Update; others let the runtime
 * tick through real frames. The pause tests go through StartGame, HandleLevelFinished and then one
 * of the two continue handlers, which differ in where playback resumes and whether a loop is
 * raised.
 */
#include "gameplay/notes/PlayableSong.h"

#include <gtest/gtest.h>

#include "NotesScene.h"

namespace {

using gameplay::PlayableSong;

class PlayableSongTest : public ::testing::Test {
protected:
    // Hooks the fixture's counter to the loop event but leaves the song member unset. A test that
    // reads playingAtLoop must store the returned song there first, because CountLoop records
    // false while the pointer is null.
    PlayableSong& Make(float clipSeconds, float speed = 1.0f) {
        PlayableSong& song = notes_test::MakeSong(runtime, clipSeconds, {}, speed);
        song.OnSongLoop.Subscribe(this, &PlayableSongTest::CountLoop);
        return song;
    }
    // One frame's loop check with the audio at position (clip seconds).
    static void SeeAt(PlayableSong& song, float position) {
        song._source->SetTime(position);
        song.Update();
    }
    void CountLoop() {
        ++loops;
        playingAtLoop = song != nullptr && song->IsPlaying();
    }

    engine::Runtime runtime;
    PlayableSong* song = nullptr;
    int loops = 0;
    bool playingAtLoop = false;
};

TEST_F(PlayableSongTest, InitializeLeavesTheClipLoadedAndStoppedAtZero) {
    PlayableSong& s = Make(180.0f, 1.25f);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s._source->Time(), 0.0f);
    EXPECT_FLOAT_EQ(s._source->Pitch(), 1.25f);
    ASSERT_NE(s._source->Clip(), nullptr);
    ASSERT_NE(s._player->Track(), nullptr);
    EXPECT_EQ(s._loopCount, 0);
}

TEST_F(PlayableSongTest, OnlyAPositionMoreThanTheMarginBehindIsALoop) {
    struct Case {
        float before, after;
        int loops;
    };
    const Case cases[] = {
        {0.35f, 0.30f, 0},  // not below 0.35 - 0.1
        {0.35f, 0.24f, 1},
        {179.9f, 0.02f, 1},  // the wrap from the clip's end
        {10.0f, 10.5f, 0},
    };
    // A drop counts when it exceeds the 0.1 s margin: after 0.35 the limit is 0.25, so 0.30 is
    // ignored and 0.24 is a loop. Each case gets its own runtime and song, so no pitch or count
    // carries over.
    for (const Case& c : cases) {
        engine::Runtime fresh;
        PlayableSong& s = notes_test::MakeSong(fresh, 180.0f, {});
        int count = 0;
        engine::ScopedConnection connection = s.OnSongLoop.Connect([&] { ++count; });
        s.StartGame();
        SeeAt(s, c.before);
        SeeAt(s, c.after);
        EXPECT_EQ(count, c.loops) << c.before << " -> " << c.after;
        EXPECT_EQ(s._loopCount, c.loops);
        EXPECT_FLOAT_EQ(s._source->Pitch(), 1.0f + 0.1f * static_cast<float>(c.loops));
    }
}

TEST_F(PlayableSongTest, PitchRisesOneStepPerLoopWithinHalfToDouble) {
    struct Case {
        float start, afterLoop;
    };
    // One loop adds 0.1 and the result is then held within 0.5 to 2: 1.95 would reach 2.05 and
    // stops at 2, while 0.3 would reach 0.4 and is lifted to 0.5.
    for (Case c : {Case{1.0f, 1.1f}, Case{1.95f, 2.0f}, Case{2.0f, 2.0f}, Case{0.3f, 0.5f}}) {
        engine::Runtime fresh;
        PlayableSong& s = notes_test::MakeSong(fresh, 180.0f, {}, c.start);
        s.DoSongLoop();
        EXPECT_FLOAT_EQ(s._source->Pitch(), c.afterLoop) << c.start;
        EXPECT_EQ(s._loopCount, 1);
    }
}

TEST_F(PlayableSongTest, TheLoopingClipCountsOneLoopPerWrapInTheFrameLoop) {
    song = &Make(3.0f);
    song->StartGame();
    for (int i = 0; i < 60 * 7; ++i) {  // 7 s of frames: 3 s at 1.0, then 3 s at 1.1, ...
        runtime.Tick(1.0f / 60.0f);
    }
    // The higher pitch shortens each pass. The wraps fall at about 3 s and 3 + 3 / 1.1 = 5.73 s; a
    // third would need another 3 / 1.2 = 2.5 s and so lies beyond the 7 s run.
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(song->_loopCount, 2);
    EXPECT_FLOAT_EQ(song->_source->Pitch(), 1.2f);
    EXPECT_TRUE(playingAtLoop);
}

TEST_F(PlayableSongTest, AFrameReadingExactlyZeroChangesNothing) {
    song = &Make(180.0f);
    song->_lastFrameTime = 5.0f;  // as if a later part of the clip had been seen
    song->StartGame();
    song->Update();  // the frame of the play: the position reads 0
    // Zero is more than the margin behind 5, so comparing it would have raised a loop. The stored
    // time staying at 5 shows that the reading was not recorded either.
    EXPECT_EQ(loops, 0);
    EXPECT_FLOAT_EQ(song->_lastFrameTime, 5.0f);
}

TEST_F(PlayableSongTest, UnpauseResumesJustBeforeThePauseWithoutALoop) {
    song = &Make(180.0f);
    song->StartGame();
    SeeAt(*song, 42.0f);
    song->HandleLevelFinished();
    EXPECT_FALSE(song->IsPlaying());
    song->Update();  // stopped: nothing happens
    song->HandleContinueLevel();
    EXPECT_TRUE(song->IsPlaying());
    // Playback resumes the 0.1 s margin before the last seen position: 42.0 - 0.1 = 41.9.
    EXPECT_NEAR(song->_source->Time(), 41.9f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(loops, 0);
    EXPECT_GT(song->_source->Time(), 41.9f);
}

TEST_F(PlayableSongTest, AContinueRightAfterTheStartResumesAtTheClipStart) {
    song = &Make(180.0f);
    song->HandleContinueLevelWithLoop();  // leaves the margin below zero
    song->HandleLevelFinished();
    song->HandleContinueLevel();
    EXPECT_TRUE(song->IsPlaying());
    // The stored time is negative at this point and no valid clip position, so playback has to
    // begin at 0.
    EXPECT_EQ(song->_source->Time(), 0.0f);
}

TEST_F(PlayableSongTest, ContinueWithLoopRaisesTheLoopWhileStoppedThenPlaysFromTheStart) {
    song = &Make(180.0f);
    song->StartGame();
    SeeAt(*song, 100.0f);
    song->HandleLevelFinished();
    song->HandleContinueLevelWithLoop();
    EXPECT_EQ(loops, 1);
    // The handler saw a stopped song, so listeners are called before playback restarts.
    EXPECT_FALSE(playingAtLoop);
    EXPECT_EQ(song->_loopCount, 1);
    EXPECT_FLOAT_EQ(song->_source->Pitch(), 1.1f);
    EXPECT_TRUE(song->IsPlaying());
    EXPECT_EQ(song->_source->Time(), 0.0f);
    // The start position 0 minus the margin. With this value the first positions after the restart
    // do not compare as a jump back from 100.
    EXPECT_FLOAT_EQ(song->_lastFrameTime, -0.1f);
    for (int i = 0; i < 30; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(loops, 1);
}

TEST_F(PlayableSongTest, SongFinishIsRaisedOnlyOnRequestAfterStopping) {
    song = &Make(180.0f);
    song->StartGame();
    // Starts as true so that the false checked below can only have been written by the handler.
    bool playingAtFinish = true;
    int finishes = 0;
    engine::ScopedConnection c = song->OnSongFinish.Connect([&] {
        ++finishes;
        playingAtFinish = song->IsPlaying();
    });
    song->TriggerSongFinished();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(playingAtFinish);
}

}  // namespace
