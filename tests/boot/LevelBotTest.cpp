// The exact bot on the real scene: its touches are dated at each note's own moment, between
// frames, so judging at tap time finds every note on the centre line and judging at the frame's
// time finds it up to a frame's fall late.
#include "boot/LevelBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "boot/GameplaySceneBuilder.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "ui/screens/HitErrorBarUI.h"

namespace {

// A metronome level, set up and not yet started: a note at each onset of `onsets`.
struct MetronomeLevel {
    explicit MetronomeLevel(const std::vector<gameplay::Onset>& onsets,
                            std::pair<int, int> screen = {1080, 1920}) {
        runtime.GetScreen().SetSize(screen.first, screen.second);
        scene = boot::BuildGameplayScene(runtime);
        scene.gameManager->InitialSetUp();
        song._clip = std::make_shared<engine::AudioClip>("metronome", 20.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
    }
    void SetUp() {
        scene.gameManager->InitializeGame(scene.initialHitAreaInfo, song, record, normal, wallet);
    }

    engine::Runtime runtime;
    boot::GameplayScene scene;
    gameplay::Song song;
    gameplay::GemsController wallet{0};
    const gameplay::Difficult normal{"Normal", 1, 1.0f};
    const data::SongData record{
        "metronome", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
};

}  // namespace

TEST(LevelBot, ExactTapsAreJudgedOnTheLineAtTapTimeAndUpToAFrameLateAtFrameTime) {
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    // 45 fps: half the beats of a 0.5 s metronome fall between frames.
    constexpr float kFrame = 1.0f / 45.0f;
    for (const bool atTapTime : {true, false}) {
        std::vector<gameplay::Onset> onsets;
        for (float t = 0.0f; t < 20.0f; t += 0.5f) {
            onsets.push_back({t, 0.1f, 1.0f});
        }
        MetronomeLevel level(onsets);
        engine::Runtime& runtime = level.runtime;
        boot::GameplayScene& scene = level.scene;
        scene.hitArea->_judgeAtTapTime = atTapTime;
        gameplay::GameManager& gameManager = *scene.gameManager;
        level.SetUp();
        boot::LevelBot bot(runtime, scene, boot::LevelBot::Mode::Exact, 0.0f, 1);
        bot.Attach();
        int hits = 0;
        double worst = 0.0;
        engine::ScopedConnection h =
            scene.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo&) {
                ++hits;
                worst = std::max(worst, std::fabs(scene.hitArea->LastJudgedLateSeconds()));
            });
        int failedOrMissed = 0;
        engine::ScopedConnection f =
            scene.hitArea->OnNoteFailedHit.Connect([&](gameplay::SongNote&) { ++failedOrMissed; });
        engine::ScopedConnection m =
            scene.hitArea->OnNoteMissed.Connect([&](gameplay::SongNote&) { ++failedOrMissed; });
        gameManager.StartGame();
        for (int i = 0; i < static_cast<int>(10.0f / kFrame); ++i) {
            bot.BeforeFrame(kFrame);
            runtime.Tick(kFrame);
        }
        EXPECT_GT(hits, 10);
        EXPECT_EQ(failedOrMissed, 0);
        if (atTapTime) {
            EXPECT_LT(worst, 1e-4) << "seconds off the line";
        } else {
            EXPECT_GT(worst, 0.4 * kFrame);
            EXPECT_LT(worst, kFrame * 1.001);
        }
    }
    engine::Log::SetSink(previous);
}

// A player does not tap the notes frozen by a pause, and meets them again once they fall: the
// bot follows the notes' motion, not a timetable made when they spawned.
TEST(LevelBot, APauseFreezesTheNotesAndTheBotWaitsForThemToFallAgain) {
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    constexpr float kFrame = 1.0f / 60.0f;
    std::vector<gameplay::Onset> onsets;
    // A note a second, half a second away from the band when the pause comes.
    for (float t = 1.5f; t < 20.0f; t += 1.0f) {
        onsets.push_back({t, 0.1f, 1.0f});
    }
    MetronomeLevel level(onsets, {540, 960});
    engine::Runtime& runtime = level.runtime;
    boot::GameplayScene& scene = level.scene;
    gameplay::GameManager& gameManager = *scene.gameManager;
    level.SetUp();
    boot::LevelBot bot(runtime, scene, boot::LevelBot::Mode::Perfect, 0.0f, 1);
    bot.Attach();
    int hits = 0;
    int failedOrMissed = 0;
    engine::ScopedConnection h =
        scene.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo&) { ++hits; });
    engine::ScopedConnection f =
        scene.hitArea->OnNoteFailedHit.Connect([&](gameplay::SongNote&) { ++failedOrMissed; });
    engine::ScopedConnection m =
        scene.hitArea->OnNoteMissed.Connect([&](gameplay::SongNote&) { ++failedOrMissed; });
    auto play = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            bot.BeforeFrame(kFrame);
            runtime.Tick(kFrame);
        }
    };
    gameManager.StartGame();
    play(4.0f);
    const int hitsBeforePause = hits;
    gameManager.PauseGame();
    play(2.0f);
    EXPECT_EQ(hits, hitsBeforePause) << "nothing is hit while the notes stand still";
    EXPECT_EQ(failedOrMissed, 0) << "nor tapped above the band";
    gameManager.UnPauseGame();
    play(4.0f);
    EXPECT_GE(hits, hitsBeforePause + 3);
    EXPECT_EQ(failedOrMissed, 0);
    engine::Log::SetSink(previous);
}

// The hit-error bar on the HUD of a level the exact bot plays: judged at the frame's time every
// hit is late, and each tick sits right of the centre where its time puts it within the band's
// window; judged at the tap's time the ticks gather on the centre. Once it has every mark, a
// frame of play with the bar shown allocates nothing.
TEST(LevelBot, TheHitErrorBarShowsEachHitWhereItsTimingPutsItAndAllocatesNothing) {
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    constexpr float kFrame = 1.0f / 30.0f;
    for (const bool atTapTime : {false, true}) {
        std::vector<gameplay::Onset> onsets;
        for (float t = 0.0f; t < 20.0f; t += 0.24f) {
            onsets.push_back({t, 0.1f, 1.0f});
        }
        MetronomeLevel level(onsets);
        engine::Runtime& runtime = level.runtime;
        level.scene.hitArea->_judgeAtTapTime = atTapTime;
        const boot::prefabs::GameplayScreen screen =
            boot::prefabs::BuildGameplayScreen(runtime, level.scene, {});
        ui::HitErrorBarUI& bar = *screen.hitErrorBar;
        bar.SetShown(true);
        level.SetUp();
        boot::LevelBot bot(runtime, level.scene, boot::LevelBot::Mode::Exact, 0.0f, 1);
        bot.Attach();
        level.scene.gameManager->StartGame();
        std::uint64_t allocations = 0;
        for (int i = 0; i < static_cast<int>(14.0f / kFrame); ++i) {
            const bench::AllocationScope scope;
            bot.BeforeFrame(kFrame);
            runtime.Tick(kFrame);
            if (i > static_cast<int>(10.0f / kFrame)) {
                allocations += scope.Count();
            }
        }
        EXPECT_EQ(allocations, 0u) << "at tap time " << atTapTime;
        ASSERT_EQ(bar.Marks().Count(), gameplay::HitErrorBar::kMarks);
        const double now = runtime.GetTime().TimeSinceStartPrecise();
        const double windowMs = level.scene.hitArea->LastJudgedWindowSeconds() * 1000.0;
        ASSERT_GT(windowMs, 0.0);
        for (std::size_t i = 0; i < gameplay::HitErrorBar::kMarks; ++i) {
            const gameplay::HitErrorBar::Mark mark = bar.Marks().At(i, now);
            const engine::RectTransform& tick = bar._ticks[i]->GetRectTransform();
            const float centre = (tick.AnchorMin().x + tick.AnchorMax().x) * 0.5f;
            EXPECT_NEAR(centre, ui::HitErrorBarUI::PlaceOnTrack(mark.lateMs, windowMs), 1e-5f);
            if (atTapTime) {
                EXPECT_NEAR(centre, 0.5f, 1e-3f) << mark.lateMs << " ms";
            } else {
                EXPECT_GT(mark.lateMs, 0.0f);
                EXPECT_LE(mark.lateMs, kFrame * 1000.0f * 1.001f);
                EXPECT_GT(centre, 0.5f);
            }
            EXPECT_GT(bar._ticks[i]->color.a, 0.0f);  // twenty hits in under 5 s: none faded out
        }
    }
    engine::Log::SetSink(previous);
}

TEST(HitErrorBarUI, ATickSitsByItsShareOfTheWindowAndStopsAtTheTrackEnds) {
    struct Case {
        float lateMs;
        float windowMs;
        float place;
    };
    const Case cases[] = {
        {0, 80, 0.5f},    {40, 80, 0.75f}, {-40, 80, 0.25f}, {80, 80, 1.0f},
        {-200, 80, 0.0f}, {300, 80, 1.0f}, {12, 0, 0.5f},    {12, -5, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ui::HitErrorBarUI::PlaceOnTrack(c.lateMs, c.windowMs), c.place)
            << c.lateMs << " of " << c.windowMs;
    }
}
