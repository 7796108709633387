#include "boot/InterimLevelDriver.h"

#include <gtest/gtest.h>

#include <memory>

#include "boot/GameplaySceneBuilder.h"
#include "boot/LevelBot.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"

namespace {

gameplay::Song Metronome(float seconds) {
    std::vector<gameplay::Onset> onsets;
    for (float t = 0.0f; t < seconds; t += 0.5f) {
        onsets.push_back({t, 0.1f, 1.0f});
    }
    gameplay::Song song;
    song._clip = std::make_shared<engine::AudioClip>("metronome", seconds);
    song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
    return song;
}

}  // namespace

// A second level in the same scene: the driver's per-level subscriptions were removed at the
// tear-down, so each hit counts once, the score starts again, and a death loses exactly once.
TEST(InterimLevelDriver, ASecondLevelAfterATearDownCountsEveryHitAndEveryLossOnce) {
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    {
        engine::Runtime runtime;
        runtime.GetScreen().SetSize(1080, 1920);
        boot::GameplayScene scene = boot::BuildGameplayScene(runtime);
        auto& driver = scene.gameManagerObject->AddComponent<boot::InterimLevelDriver>();
        driver.InitialSetUp(scene);
        driver.InitialSetUp(scene);  // once only
        gameplay::GemsController wallet(0);
        const gameplay::Song song = Metronome(30.0f);
        const gameplay::Difficult normal{"Normal", 1, 1.0f};
        boot::LevelBot bot(runtime, scene, boot::LevelBot::Mode::Perfect, 0.0f, 1);
        int hits = 0;
        int lost = 0;
        engine::ScopedConnection h =
            scene.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo&) { ++hits; });
        engine::ScopedConnection l = driver.OnLevelLost.Connect([&] { ++lost; });
        auto play = [&](float seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
                bot.BeforeFrame(1.0f / 60.0f);
                runtime.Tick(1.0f / 60.0f);
            }
        };

        driver.InitializeGame(scene.initialHitAreaInfo, song, 0.0f, normal, wallet);
        bot.Attach();
        driver.StartGame();
        play(4.0f);
        ASSERT_GT(hits, 3);
        driver.LooseGame();  // as when given up from the pause frame
        EXPECT_EQ(lost, 1);
        driver.DestroyLevel();
        runtime.Tick(1.0f / 60.0f);  // the song object goes at the end of the frame

        const float scoreAfterFirst = driver.GetScoreController()._score.Value();
        EXPECT_GT(scoreAfterFirst, 0.0f);
        driver.InitializeGame(scene.initialHitAreaInfo, song, 0.0f, normal, wallet);
        EXPECT_EQ(driver.GetScoreController()._score.Value(), 0.0f);
        EXPECT_EQ(driver.GetHPController()._hp._currentHP.Value(), 100);
        EXPECT_EQ(scene.notesController->OnNoteHit.HandlerCount(), 1u);  // the hit area alone
        hits = 0;
        int destroyed = 0;
        engine::ScopedConnection d =
            scene.notesController->GetNotesSpawner()->OnNoteDestroyed.Connect(
                [&](gameplay::SongNote&) { ++destroyed; });
        driver.StartGame();
        play(4.0f);
        EXPECT_EQ(hits, destroyed);  // one verdict per note: no doubled relays
        EXPECT_FALSE(driver.IsLost());

        // Health at 0 in the second level loses it exactly once, with notes cleared first.
        scene.hitArea->OnNoteFailedHit.Raise(*scene.notesController->GetNotesSpawner()
                                                  ->_notesPools[0]
                                                  .Objects()[0]
                                                  ->GetComponent<gameplay::SongNote>());
        EXPECT_EQ(lost, 2);
        EXPECT_TRUE(driver.IsLost());
        EXPECT_FALSE(driver.GetPlayableSong()->IsPlaying());
        EXPECT_FALSE(scene.gemsSpawner->_active);
    }
    engine::Log::SetSink(previous);
}
