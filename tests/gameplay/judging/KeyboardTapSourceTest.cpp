// The keyboard's rails on the real gameplay scene: a rail's key taps where that rail crosses the
// perfect-hit line, through the same ray a finger's touch casts.
#include "gameplay/judging/KeyboardTapSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/SongNote.h"

namespace {

using engine::Key;

// Runs a full level with a steady stream of notes and collects the hits. Tests wait for a note to
// reach the line, queue key events and tick once, so a key passes through input, tap source and
// judging as it does in play.
class KeyboardTaps : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is left pointing at a member of this fixture, so TearDown has to put the former
        // sink back before the fixture is destroyed.
        previous = engine::Log::SetSink(&quiet);
        runtime.GetScreen().SetSize(1080, 1920);
        scene = boot::BuildGameplayScene(runtime);
        gameManager = scene.gameManager;
        gameManager->InitialSetUp();
        std::vector<gameplay::Onset> onsets;
        // One onset every quarter second for the whole 60 s clip, 240 in all, so each rail keeps
        // getting notes while the cases run one after another.
        for (float t = 0.0f; t < 60.0f; t += 0.25f) {
            onsets.push_back({t, 0.1f, 1.0f});
        }
        song._clip = std::make_shared<engine::AudioClip>("metronome", 60.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
        gameManager->InitializeGame(scene.initialHitAreaInfo, song, record, normal, wallet);
        // Untapped notes must not end the level while the test waits for one on its rail.
        gameManager->GetGameplayControllers()->_hpController._hp._currentHP.Set(1'000'000);
        // Connected before the game starts, so that no hit goes unrecorded.
        onHit = scene.hitArea->OnNoteHit.Connect(
            [this](const gameplay::HitInfo& hit) { hits.push_back(hit); });
        gameManager->StartGame();
    }
    void TearDown() override { engine::Log::SetSink(previous); }

    // Plays until a note of the rail is within a frame's fall of the perfect-hit line.
    gameplay::SongNote* NoteAtTheLine(std::int32_t rail) {
        // Looks before it ticks, so a note already at the line is returned without moving it.
        // After 1800 frames, 30 s of play, it gives up and returns null, which callers must check.
        const float perfectY = scene.hitArea->GetPerfectHitPos().y;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            for (const auto& pool : scene.notesController->GetNotesSpawner()->_notesPools) {
                for (engine::GameObject* object : pool.Objects()) {
                    auto* note = object->GetComponent<gameplay::SongNote>();
                    // Pooled notes keep their rail number and position while hidden, so inactive
                    // ones have to be skipped. The 0.05 window is on both sides of the line.
                    if (object->ActiveInHierarchy() && note->_id == rail &&
                        std::fabs(object->GetTransform().Position().y - perfectY) < 0.05f) {
                        return note;
                    }
                }
            }
            runtime.Tick(1.0f / 60.0f);
        }
        return nullptr;
    }

    engine::NullLogSink quiet;
    engine::LogSink* previous = nullptr;
    engine::Runtime runtime;
    boot::GameplayScene scene;
    gameplay::GameManager* gameManager = nullptr;
    data::SongData record{
        "metronome", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::Song song;
    gameplay::Difficult normal{"Normal", 1, 1.0f};
    gameplay::GemsController wallet{0};
    std::vector<gameplay::HitInfo> hits;
    // Last member, so it is released before the scene whose signal it listens to.
    engine::ScopedConnection onHit;
};

TEST_F(KeyboardTaps, EachRailsKeysHitTheNoteOnThePerfectLineOfThatRail) {
    // Two sets of keys cover the same three rails. All six cases share one running level, so each
    // waits for a new note on its rail.
    const struct {
        Key key;
        std::int32_t rail;
    } cases[] = {{Key::D, 0},    {Key::F, 1},    {Key::J, 2},
                 {Key::Left, 0}, {Key::Down, 1}, {Key::Right, 2}};
    for (const auto& c : cases) {
        gameplay::SongNote* note = NoteAtTheLine(c.rail);
        ASSERT_NE(note, nullptr) << engine::KeyName(c.key);
        // Drops whatever earlier cases recorded, so that the count below belongs to this key
        // alone.
        hits.clear();
        // The event carries the current game time and is handled in the next tick.
        runtime.GetInput().QueueKey(c.key, true, runtime.GetTime().TimeSinceStartPrecise());
        runtime.Tick(1.0f / 60.0f);
        ASSERT_EQ(hits.size(), 1u) << engine::KeyName(c.key);
        EXPECT_EQ(hits[0].note, note);
        EXPECT_GT(hits[0].howGoodWasHit, 0.8f);  // on the line, as a finger there would be
        // The key is let go before the next case, and the extra tick lets the release be handled.
        runtime.GetInput().QueueKey(c.key, false);
        runtime.Tick(1.0f / 60.0f);
    }
}

TEST_F(KeyboardTaps, OtherKeysAndKeysGoingUpTapNothing) {
    // A note waits on the line of rail 0, so a tap wrongly made by releasing D would have
    // something to hit.
    ASSERT_NE(NoteAtTheLine(0), nullptr);
    hits.clear();
    runtime.GetInput().QueueKey(Key::D, false);  // up without down: no tap
    runtime.GetInput().QueueKey(Key::K, true);
    runtime.GetInput().QueueKey(Key::Space, true);
    runtime.Tick(1.0f / 60.0f);
    EXPECT_TRUE(hits.empty());
}

TEST_F(KeyboardTaps, TheRailsPointsAreOnTheirRailAtThePerfectLine) {
    ASSERT_NE(NoteAtTheLine(1), nullptr);  // the rails exist once a level is set up
    const gameplay::KeyboardTapSource& source = *scene.keyboardTaps;
    const gameplay::NotesSpawner& spawner = *scene.notesController->GetNotesSpawner();
    const float perfectY = scene.hitArea->GetPerfectHitPos().y;
    for (std::int32_t rail = 0; rail < 3; ++rail) {
        const std::optional<engine::Vector2> p = source.RailPoint(rail);
        ASSERT_TRUE(p) << rail;
        const engine::Vector3 spawn = spawner.GetSpawnPosForRail(rail);
        // A screen point alone stands for a whole ray. The distance along z from the camera to the
        // rails' plane picks the one world point on it that can be compared with the rail.
        const float depth = spawn.z - scene.camera->GetTransform().Position().z;
        const engine::Vector3 world = scene.camera->ScreenToWorldPoint({p->x, p->y, depth});
        EXPECT_NEAR(world.x, spawn.x, 1e-3f) << rail;
        EXPECT_NEAR(world.y, perfectY, 1e-3f) << rail;
        // Several keys lead to one rail, so only this direction is a round trip: the key named for
        // a rail must map back to that rail.
        EXPECT_EQ(
            gameplay::KeyboardTapSource::RailOfKey(gameplay::KeyboardTapSource::KeyOfRail(rail)),
            rail);
    }
    // Valid rails are 0 to 2; the neighbours on either side yield no point instead of one off the
    // field.
    EXPECT_FALSE(source.RailPoint(3));
    EXPECT_FALSE(source.RailPoint(-1));
}

}  // namespace
