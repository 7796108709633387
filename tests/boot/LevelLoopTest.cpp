// A whole loop of a level, headless, on the real gameplay scene, its game manager and the real
// tap path.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"

namespace {

constexpr float kClipSeconds = 8.0f;

struct Flight {
    gameplay::SongNote* note;
    double onsetAudio;  // unwrapped clip seconds
    double prevAudio;
    float prevY;
};

class LevelLoop : public ::testing::Test {
protected:
    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    engine::Runtime runtime;
    boot::GameplayScene scene;
    gameplay::GameManager* gameManager = nullptr;
    gameplay::GameplayControllers* controllers = nullptr;
    data::SongData record{
        "metronome", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::GemsController wallet{0};
    gameplay::Song song;
    gameplay::PlayableSong* playable = nullptr;
    std::vector<Flight> flights;
    std::vector<double> arrivalErrors;  // world units off the perfect-hit height
    std::map<float, int> reportsPerOnset;
    gameplay::SongNote* lastSpawned = nullptr;
    double pendingOnset = -1.0;
    int misses = 0;
    int hits = 0;
    int failed = 0;
    bool tapping = true;
    bool lost = false;
    engine::Random jitter{7};
    std::vector<engine::ScopedConnection> watches;

    ~LevelLoop() override { engine::Log::SetSink(previous); }

    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        scene = boot::BuildGameplayScene(runtime);
        gameManager = scene.gameManager;
        gameManager->InitialSetUp();
        controllers = gameManager->GetGameplayControllers();
        std::vector<gameplay::Onset> onsets;
        for (int i = 0; i < 16; ++i) {
            onsets.push_back({0.5f * static_cast<float>(i), 0.1f, 1.0f});
        }
        song._clip = std::make_shared<engine::AudioClip>("metronome", kClipSeconds);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
        gameManager->InitializeGame(scene.initialHitAreaInfo, song, record,
                                    gameplay::Difficult{"Normal", 1, 1.0f}, wallet);
        playable = controllers->_playableSong;
        watches.push_back(gameManager->OnLevelLost.Connect([this] { lost = true; }));

        gameplay::NotesSpawner& spawner = *scene.notesController->GetNotesSpawner();
        // The spawner answers a report inside the same raise; which of the two hooks runs
        // first depends on when the spawner (re)subscribed, so either may pair them.
        watches.push_back(spawner.OnNoteSpawned.Connect([this](gameplay::SongNote& n) {
            if (pendingOnset >= 0.0) {
                Launch(n, pendingOnset);
                pendingOnset = -1.0;
            } else {
                lastSpawned = &n;
            }
        }));
        watches.push_back(scene.notesController->_notesDetector->OnNoteDetected.Connect(
            [this](const gameplay::OnsetInfo& info) {
                ++reportsPerOnset[info._timeStamp];
                const double onset = Audio() + info._timeStamp - playable->_source->Time();
                if (lastSpawned != nullptr) {
                    Launch(*lastSpawned, onset);
                    lastSpawned = nullptr;
                } else {
                    pendingOnset = onset;
                }
            }));
        // A tapped note is hidden and may be reused in the same frame: judge it as it goes.
        watches.push_back(spawner.OnNoteDestroyed.Connect([this](gameplay::SongNote& n) {
            std::erase_if(flights, [&](Flight& f) {
                return f.note == &n && Settle(f, Audio(), n.GetTransform().Position().y, true);
            });
        }));
        watches.push_back(
            scene.hitArea->OnNoteMissed.Connect([this](gameplay::SongNote&) { ++misses; }));
        watches.push_back(
            scene.hitArea->OnNoteHit.Connect([this](const gameplay::HitInfo&) { ++hits; }));
        watches.push_back(
            scene.hitArea->OnNoteFailedHit.Connect([this](gameplay::SongNote&) { ++failed; }));
        gameManager->StartGame();
    }

    // Clip seconds since the level started, across loops.
    double Audio() const {
        return static_cast<double>(playable->_loopCount) * kClipSeconds + playable->_source->Time();
    }

    void Launch(gameplay::SongNote& note, double onsetAudio) {
        flights.push_back({&note, onsetAudio, Audio(), note.GetTransform().Position().y});
    }

    // True when the flight is over: its onset has sounded (measured, interpolating between the
    // frames around it) or the note went before it (cleared by a loss: not measured).
    bool Settle(Flight& f, double now, float y, bool leaving) {
        if (now < f.onsetAudio) {
            if (!leaving) {
                f.prevAudio = now;
                f.prevY = y;
            }
            return leaving;
        }
        const double t = (f.onsetAudio - f.prevAudio) / (now - f.prevAudio);
        arrivalErrors.push_back(
            std::fabs(f.prevY + t * (y - f.prevY) - scene.hitArea->GetPerfectHitPos().y));
        return true;
    }

    // One frame of about 1/60 s. A note is tapped in the first frame whose audio position has
    // reached its onset, so it has crossed the centre line before the tap hides it.
    void Frame() {
        const float dt = 1.0f / 60.0f + jitter.Range(-0.004f, 0.004f);
        const double nextAudio = Audio() + dt * playable->_source->Pitch();
        const double frameEnd = runtime.GetTime().TimeSinceStartPrecise() + dt;
        int finger = 0;
        for (const Flight& f : flights) {
            if (tapping && nextAudio >= f.onsetAudio && f.note->GetGameObject().ActiveSelf()) {
                const engine::Vector3 at =
                    f.note->GetTransform().Position() + f.note->_rb->velocity * dt;
                const engine::Vector3 p = runtime.MainCamera()->WorldToScreenPoint(at);
                runtime.GetInput().QueueTouch(
                    {finger++, {p.x, p.y}, engine::TouchPhase::Began, frameEnd});
            }
        }
        runtime.Tick(dt);
        const double now = Audio();
        std::erase_if(flights, [&](Flight& f) {
            return Settle(f, now, f.note->GetTransform().Position().y, false);
        });
    }
};

TEST_F(LevelLoop, AWholeLoopArrivesOnTheBeatSpeedsUpAndASingleMissLosesUntilAContinue) {
    // One whole loop and a few seconds of the next one.
    while (playable->_loopCount == 0 || Audio() < kClipSeconds + 4.0) {
        Frame();
        ASSERT_LT(runtime.GetTime().TimeSinceStart(), 20.0f);
        ASSERT_FALSE(lost);
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(failed, 0);
    // Onsets from 1 s on in the first loop (the first second is never reported), from 1.5 s on
    // after the wrap, up to 4 s into the second loop plus the look-ahead.
    EXPECT_GE(hits, 14 + 5);
    ASSERT_GE(arrivalErrors.size(), static_cast<std::size_t>(hits));
    for (double e : arrivalErrors) {
        EXPECT_LT(e, 1e-3);  // world units: well under a tenth of a millisecond of travel
    }
    EXPECT_EQ(playable->_loopCount, 1);
    EXPECT_NEAR(playable->_source->Pitch(), 1.1f, 1e-6f);
    EXPECT_EQ(reportsPerOnset[3.0f], 2);  // reported again in the new loop
    EXPECT_EQ(reportsPerOnset[0.5f], 0);

    // Stop tapping: the next note through the band is a miss, and with 100 health and 100
    // damage that one miss loses the level.
    tapping = false;
    int lostEvents = 0;
    engine::ScopedConnection lostWatch = gameManager->OnLevelLost.Connect([&] { ++lostEvents; });
    while (!lost) {
        Frame();
        ASSERT_LT(runtime.GetTime().TimeSinceStart(), 25.0f);
    }
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(lostEvents, 1);
    EXPECT_EQ(controllers->_hpController._hp._currentHP.Value(), 0);
    EXPECT_FALSE(playable->IsPlaying());
    EXPECT_EQ(controllers->_scoreController._combo.Value(), 1.0f);
    for (const auto& pool : scene.notesController->GetNotesSpawner()->_notesPools) {
        for (engine::GameObject* copy : pool.Objects()) {
            EXPECT_FALSE(copy->ActiveSelf());
        }
    }
    EXPECT_FALSE(scene.notesController->GetComponent<gameplay::SpawnRailController>()
                     ->AreAllRailsOcuppied());

    const float stoppedAt = playable->_lastFrameTime;
    lost = false;
    gameManager->ContinuePlayingGame();
    EXPECT_EQ(controllers->_hpController._hp._currentHP.Value(), 100);
    EXPECT_TRUE(playable->IsPlaying());
    EXPECT_NEAR(playable->_source->Time(), stoppedAt, 1e-4f);
    tapping = true;
    const std::size_t reportsBefore = arrivalErrors.size();
    for (int i = 0; i < 240; ++i) {
        Frame();
    }
    EXPECT_FALSE(lost);
    EXPECT_GT(arrivalErrors.size(), reportsBefore);  // notes fall again, on the beat
    for (std::size_t i = reportsBefore; i < arrivalErrors.size(); ++i) {
        EXPECT_LT(arrivalErrors[i], 1e-3);
    }
    EXPECT_EQ(misses, 1);
}

}  // namespace
