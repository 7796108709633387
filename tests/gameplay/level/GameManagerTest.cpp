#include "gameplay/level/GameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "boot/LevelBot.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/level/LevelInitializer.h"
#include "gameplay/level/LevelPlant.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"

namespace {

// Whether a warning line says this, among other things.
bool WarnedAbout(const engine::LogCapture& log, std::string_view words) {
    const std::vector<engine::LogCapture::Line> lines = log.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return line.level == engine::LogLevel::Warning &&
               line.text.find(words) != std::string::npos;
    });
}

constexpr float kFrame = 1.0f / 60.0f;

gameplay::Song Metronome(float seconds) {
    std::vector<gameplay::Onset> onsets;
    for (float t = 0.0f; t < seconds; t += 0.5f) {
        onsets.push_back({t, 0.1f, 1.0f});
    }
    gameplay::Song song;
    song._name = "metronome";
    song._clip = std::make_shared<engine::AudioClip>("metronome", seconds);
    song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
    return song;
}

// Says which of its operations the level steps called, and lets a test look at the level at
// that moment: where the plant's call stands in a step's sequence.
class RecordingPlant final : public gameplay::LevelPlant {
public:
    void Initialize(gameplay::HitArea&, gameplay::ScoreController&) override {
        Called("Initialize");
    }
    void HandleLevelFinished() override { Called("HandleLevelFinished"); }
    void HandleContinueLevel() override { Called("HandleContinueLevel"); }
    void HandleLevelDestroy(gameplay::HitArea&) override { Called("HandleLevelDestroy"); }

    std::vector<std::string> calls;
    std::function<void()> probe;

private:
    void Called(const char* name) {
        calls.emplace_back(name);
        if (probe) {
            probe();
        }
    }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        scene = boot::BuildGameplayScene(runtime);
        manager = scene.gameManager;
        manager->_plantController = &plant;
        manager->InitialSetUp();
        controllers = manager->GetGameplayControllers();
        ASSERT_NE(controllers, nullptr);
        (*record._highscores)[1] = 42.0f;
    }

    void SetUpLevel(const gameplay::Difficult& difficult) {
        manager->InitializeGame(scene.initialHitAreaInfo, song, record, difficult, wallet);
        if (!bot) {
            bot = std::make_unique<boot::LevelBot>(runtime, scene, boot::LevelBot::Mode::Perfect,
                                                   0.0f, 1);
            bot->Attach();
        }
    }

    void Play(float seconds, bool tapping = true) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (tapping) {
                bot->BeforeFrame(kFrame);
            }
            runtime.Tick(kFrame);
        }
    }

    [[nodiscard]] gameplay::NotesSpawner& Spawner() const {
        return *scene.notesController->GetNotesSpawner();
    }
    [[nodiscard]] std::vector<gameplay::SongNote*> NotesOut() const {
        std::vector<gameplay::SongNote*> out;
        for (const gameplay::ObjectPooling& pool : Spawner()._notesPools) {
            for (engine::GameObject* copy : pool.Objects()) {
                if (copy->ActiveSelf()) {
                    out.push_back(copy->GetComponent<gameplay::SongNote>());
                }
            }
        }
        return out;
    }
    [[nodiscard]] bool RailsFree() const {
        const auto& rails =
            scene.notesController->GetComponent<gameplay::SpawnRailController>()->_rails;
        return std::all_of(rails.begin(), rails.end(), [](bool free) { return free; });
    }
    [[nodiscard]] int HP() const { return controllers->_hpController._hp._currentHP.Value(); }
    [[nodiscard]] gameplay::PlayableSong& Song() const { return *controllers->_playableSong; }
    // Costs the player one note's damage through the hit area, as a miss does.
    void Miss() {
        scene.hitArea->OnNoteMissed.Raise(
            *Spawner()._notesPools[0].Objects()[0]->GetComponent<gameplay::SongNote>());
    }

    engine::LogCapture log;
    engine::Runtime runtime;
    boot::GameplayScene scene;
    gameplay::GameManager* manager = nullptr;
    gameplay::GameplayControllers* controllers = nullptr;
    RecordingPlant plant;
    std::unique_ptr<boot::LevelBot> bot;
    gameplay::GemsController wallet{0};
    gameplay::Song song = Metronome(30.0f);
    const gameplay::Difficult normal{"Normal", 1, 1.0f};
    data::SongData record{
        "metronome", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
};

TEST_F(GameManagerTest, InitialSetUpTwiceKeepsOneBagAndOneHealthListener) {
    const std::size_t missListeners = scene.hitArea->OnNoteMissed.HandlerCount();
    gameplay::LevelInitializer* initializer = manager->_levelInitializer.get();
    manager->InitialSetUp();
    EXPECT_EQ(manager->GetGameplayControllers(), controllers);
    EXPECT_EQ(manager->_levelInitializer.get(), initializer);
    EXPECT_EQ(scene.hitArea->OnNoteMissed.HandlerCount(), missListeners);
    EXPECT_EQ(&controllers->_notesController, scene.notesController);
    EXPECT_EQ(&controllers->_hitArea, scene.hitArea);
    EXPECT_EQ(&controllers->_gemsSpawner, scene.gemsSpawner);
    EXPECT_EQ(controllers->_plantController, &plant);
    EXPECT_EQ(controllers->_playableSong, nullptr);
    EXPECT_EQ(controllers->_hpController._hp._maxHP, 100);
}

TEST_F(GameManagerTest, TheLookAheadIsTwoSecondsOverTheSpeedMultiplier) {
    const struct {
        float speed;
        float lookAhead;
    } cases[] = {{1.0f, 2.0f},
                 {1.25f, 1.6f},
                 {2.0f, 1.0f},
                 {0.5f, 4.0f},
                 {0.0f, 2.0f},  // not a speed: the look-ahead of speed 1, with a warning
                 {std::numeric_limits<float>::quiet_NaN(), 2.0f}};
    for (const auto& c : cases) {
        log.Clear();
        manager->InitializeGame(scene.initialHitAreaInfo, song, record, {"d", 1, c.speed}, wallet);
        EXPECT_NEAR(scene.notesController->_notesDetector->_anticipationTime, c.lookAhead, 1e-6f)
            << "speed " << c.speed;
        EXPECT_EQ(WarnedAbout(log, "speed multiplier"), !(c.speed > 0.0f)) << c.speed;
        manager->DestroyLevel();
        runtime.Tick(kFrame);
    }
}

// Where the plant's call stands in each step tells whether the sequence runs in its order.
TEST_F(GameManagerTest, EachStepCallsThePlantAtItsPlaceInTheSequence) {
    bool checked = false;
    auto at = [&](std::function<void()> check) {
        checked = false;
        plant.probe = [&, check = std::move(check)] {
            check();
            checked = true;
        };
    };

    // Set-up: after the hit area and the notes, before the bag has the song and the score its
    // best.
    at([&] {
        EXPECT_TRUE(scene.hitArea->_scoreCalculator.has_value());
        EXPECT_NEAR(scene.notesController->_notesDetector->_anticipationTime, 2.0f, 1e-6f);
        EXPECT_EQ(controllers->_playableSong, nullptr);
        EXPECT_EQ(controllers->_scoreController._highScore.Value(), 0.0f);
    });
    SetUpLevel(normal);
    EXPECT_TRUE(checked);
    EXPECT_EQ(controllers->_scoreController._highScore.Value(), 42.0f);  // entry of id 1
    EXPECT_FALSE(Song().IsPlaying());
    EXPECT_EQ(Song()._source->Time(), 0.0f);
    manager->StartGame();
    Play(3.0f);
    ASSERT_FALSE(NotesOut().empty());
    scene.gemsSpawner->StartRandomSpawn();

    // Pause: the song has stopped; the notes still move and gems still drop.
    at([&] {
        EXPECT_FALSE(Song().IsPlaying());
        EXPECT_NE(NotesOut().front()->_rb->velocity.y, 0.0f);
        EXPECT_TRUE(scene.gemsSpawner->_active);
    });
    manager->PauseGame();
    EXPECT_TRUE(checked);
    EXPECT_EQ(NotesOut().front()->_rb->velocity.y, 0.0f);
    EXPECT_FALSE(scene.gemsSpawner->_active);

    // Unpause: the song plays again; the notes are still held.
    at([&] {
        EXPECT_TRUE(Song().IsPlaying());
        EXPECT_EQ(NotesOut().front()->_rb->velocity.y, 0.0f);
    });
    manager->UnPauseGame();
    EXPECT_TRUE(checked);
    EXPECT_NE(NotesOut().front()->_rb->velocity.y, 0.0f);
    EXPECT_FALSE(scene.gemsSpawner->_active);  // the progress bar's to restart
    scene.gemsSpawner->StartRandomSpawn();

    // Loss: the notes are already cleared, the song and the gems not yet stopped.
    at([&] {
        EXPECT_TRUE(NotesOut().empty());
        EXPECT_TRUE(Song().IsPlaying());
        EXPECT_TRUE(scene.gemsSpawner->_active);
    });
    Miss();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(scene.gemsSpawner->_active);

    // Continue: the song plays again before the plant, health comes back after it.
    at([&] {
        EXPECT_TRUE(Song().IsPlaying());
        EXPECT_EQ(HP(), 0);
    });
    manager->ContinuePlayingGame();
    EXPECT_TRUE(checked);
    EXPECT_EQ(HP(), 100);
    EXPECT_TRUE(scene.gemsSpawner->_active);
    Miss();

    // Continue with loop: the same places.
    at([&] {
        EXPECT_TRUE(Song().IsPlaying());
        EXPECT_EQ(Song()._source->Time(), 0.0f);
        EXPECT_EQ(HP(), 0);
    });
    manager->ContinuePlayingGameWithLoop();
    EXPECT_TRUE(checked);
    EXPECT_EQ(HP(), 100);

    // Tear-down: the notes and health are done, the score still listens to the band.
    const std::size_t hitListeners = scene.hitArea->OnNoteHit.HandlerCount();
    at([&] {
        EXPECT_EQ(HP(), 100);
        EXPECT_EQ(scene.hitArea->OnNoteHit.HandlerCount(), hitListeners);
    });
    manager->DestroyLevel();
    EXPECT_TRUE(checked);
    EXPECT_LT(scene.hitArea->OnNoteHit.HandlerCount(), hitListeners);
    EXPECT_EQ(controllers->_playableSong, nullptr);

    const std::vector<std::string> expected{
        "Initialize",          "HandleLevelFinished", "HandleContinueLevel", "HandleLevelFinished",
        "HandleContinueLevel", "HandleLevelFinished", "HandleContinueLevel", "HandleLevelDestroy"};
    EXPECT_EQ(plant.calls, expected);
}

TEST_F(GameManagerTest, HealthAtZeroFinishesTheLevelBeforeItIsReportedLost) {
    SetUpLevel(normal);
    manager->StartGame();
    Play(3.0f);
    scene.gemsSpawner->StartRandomSpawn();
    ASSERT_FALSE(NotesOut().empty());
    int lost = 0;
    engine::ScopedConnection watch = manager->OnLevelLost.Connect([&] {
        ++lost;
        // What the results screen finds when it opens.
        EXPECT_FALSE(Song().IsPlaying());
        EXPECT_TRUE(NotesOut().empty());
        EXPECT_TRUE(RailsFree());
        EXPECT_FALSE(scene.gemsSpawner->_active);
        EXPECT_TRUE(scene.hitArea->_objectsInContact.empty());
    });
    Play(2.0f, false);  // the next note through the band is missed: 100 damage
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(HP(), 0);
    Play(1.0f, false);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(NotesOut().empty());
}

TEST_F(GameManagerTest, ContinuesRestoreHealthAndResumeJustBeforeTheStopOrFromTheStartFaster) {
    SetUpLevel(normal);
    manager->StartGame();
    Play(5.0f);
    const float stoppedAt = Song()._source->Time();
    Miss();
    ASSERT_EQ(HP(), 0);
    Play(0.5f, false);  // the results screen is up
    manager->ContinuePlayingGame();
    EXPECT_EQ(HP(), 100);
    EXPECT_TRUE(Song().IsPlaying());
    EXPECT_NEAR(Song()._source->Time(), stoppedAt - 0.1f, kFrame + 1e-4f);
    EXPECT_EQ(Song()._loopCount, 0);
    Play(3.0f);
    EXPECT_EQ(HP(), 100);  // notes fall and are hit again

    Miss();
    ASSERT_EQ(HP(), 0);
    log.Clear();
    manager->ContinuePlayingGameWithLoop();
    EXPECT_EQ(HP(), 100);
    EXPECT_TRUE(Song().IsPlaying());
    EXPECT_EQ(Song()._source->Time(), 0.0f);
    EXPECT_EQ(Song()._loopCount, 1);
    EXPECT_NEAR(Song()._source->Pitch(), 1.1f, 1e-6f);
    EXPECT_TRUE(log.Contains("CONTINUE LEVEL WITH SONG LOOP"));
    EXPECT_FALSE(scene.gemsSpawner->_active);
    Play(3.0f);
    EXPECT_EQ(HP(), 100);
}

TEST_F(GameManagerTest, TheTutorialCostsNoHealthAndHandsOverToTheSongWithHealthLossBackOn) {
    SetUpLevel(normal);
    const std::size_t hitListeners = scene.hitArea->OnNoteHit.HandlerCount();
    manager->StartTutorialLevel();
    ASSERT_EQ(NotesOut().size(), 1u);
    int misses = 0;
    engine::ScopedConnection missWatch =
        scene.hitArea->OnNoteMissed.Connect([&](gameplay::SongNote&) { ++misses; });
    for (int frame = 0; frame < 300 && misses == 0; ++frame) {
        runtime.Tick(kFrame);  // the first tutorial note falls through untapped
    }
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(HP(), 100);
    EXPECT_FALSE(Song().IsPlaying());
    missWatch.Release();

    int finished = 0;
    engine::ScopedConnection watch = manager->OnTutorialFinished.Connect([&] {
        ++finished;
        EXPECT_TRUE(Song().IsPlaying());
        EXPECT_TRUE(log.Contains("End tutorial"));
        EXPECT_EQ(scene.hitArea->OnNoteHit.HandlerCount(), hitListeners);
    });
    ASSERT_EQ(NotesOut().size(), 1u);
    gameplay::SongNote& note = *NotesOut().front();
    for (int frame = 0;
         frame < 300 && note.GetTransform().Position().y > scene.hitArea->GetPerfectHitPos().y;
         ++frame) {
        runtime.Tick(kFrame);
    }
    note.Hitted();
    EXPECT_EQ(finished, 1);
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.text.find("tutorial") != std::string::npos) {
            lines.push_back(line.text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Start tutorial", "End tutorial"}));

    int lost = 0;
    engine::ScopedConnection lostWatch = manager->OnLevelLost.Connect([&] { ++lost; });
    Miss();
    EXPECT_EQ(lost, 1);  // health is lost again
}

// A second level in the same scene: the per-level subscriptions were removed at the tear-down,
// so each hit counts once, the score starts again, and a death loses exactly once.
TEST_F(GameManagerTest, ASecondLevelAfterATearDownCountsEveryHitAndEveryLossOnce) {
    int hits = 0;
    int lost = 0;
    engine::ScopedConnection h =
        scene.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo&) { ++hits; });
    engine::ScopedConnection l = manager->OnLevelLost.Connect([&] { ++lost; });

    SetUpLevel(normal);
    manager->StartGame();
    Play(4.0f);
    ASSERT_GT(hits, 3);
    manager->LooseGame();  // as when given up from the pause frame
    EXPECT_EQ(lost, 1);
    manager->DestroyLevel();
    EXPECT_FALSE(manager->HasLevel());
    runtime.Tick(kFrame);  // the song object goes at the end of the frame

    EXPECT_GT(controllers->_scoreController._score.Value(), 0.0f);
    SetUpLevel(normal);
    EXPECT_EQ(controllers->_scoreController._score.Value(), 0.0f);
    EXPECT_EQ(HP(), 100);
    EXPECT_EQ(scene.notesController->OnNoteHit.HandlerCount(), 1u);  // the hit area alone
    hits = 0;
    int destroyed = 0;
    engine::ScopedConnection d =
        Spawner().OnNoteDestroyed.Connect([&](gameplay::SongNote&) { ++destroyed; });
    manager->StartGame();
    Play(4.0f);
    EXPECT_EQ(hits, destroyed);  // one verdict per note: no doubled relays
    EXPECT_EQ(lost, 1);

    Miss();
    EXPECT_EQ(lost, 2);
    EXPECT_FALSE(Song().IsPlaying());
    EXPECT_FALSE(scene.gemsSpawner->_active);
}

TEST_F(GameManagerTest, MovingTheBandMovesTheJudgingBoxAndWhereNotesAim) {
    SetUpLevel(normal);
    gameplay::HitAreaInfo moved = scene.initialHitAreaInfo;
    moved._center.y += 1.5f;
    manager->SetNewHitArea(moved);
    EXPECT_NEAR(scene.hitArea->GetPerfectHitPos().y, moved._center.y, 1e-5f);
    EXPECT_NEAR(Spawner()._perfectHitPos.y, moved._center.y, 1e-5f);
}

TEST_F(GameManagerTest, MisuseIsToldAndDoesNoHarm) {
    // A second set-up without a tear-down: the first level goes first, so a death loses once.
    SetUpLevel(normal);
    gameplay::PlayableSong* first = controllers->_playableSong;
    SetUpLevel(normal);
    EXPECT_TRUE(WarnedAbout(log, "tearing that level down first"));
    EXPECT_NE(controllers->_playableSong, first);
    EXPECT_EQ(controllers->_hpController.OnDead.HandlerCount(), 1u);
    manager->DestroyLevel();

    // A record without an entry for the difficulty: the best score is 0.
    log.Clear();
    SetUpLevel({"Odd", 7, 1.0f});
    EXPECT_TRUE(WarnedAbout(log, "has no highscore for difficulty 'Odd'"));
    EXPECT_EQ(controllers->_scoreController._highScore.Value(), 0.0f);
    manager->DestroyLevel();

    // A template that makes no song: no level, and the steps have nothing to stop or start.
    log.Clear();
    manager->_levelInitializer->PlayableSongPrefab = {"Empty", nullptr};
    SetUpLevel(normal);
    EXPECT_TRUE(WarnedAbout(log, "makes no PlayableSong"));
    EXPECT_FALSE(manager->HasLevel());
    manager->StartGame();
    manager->PauseGame();
    manager->UnPauseGame();
    manager->ContinuePlayingGameWithLoop();
    manager->DestroyLevel();
    runtime.Tick(kFrame);
}

TEST(GameManagerWithoutItsPieces, SaysWhatIsMissingAndDoesNothing) {
    engine::LogCapture log;
    engine::Runtime runtime;
    auto& manager = runtime.CreateObject("GameManager").AddComponent<gameplay::GameManager>();
    gameplay::GemsController wallet{0};
    const gameplay::Song song = Metronome(4.0f);
    const data::SongData record{"m", nullptr, 0.0f, true, 0, false, 0};

    manager.InitializeGame({}, song, record, {"Normal", 1, 1.0f}, wallet);
    EXPECT_TRUE(WarnedAbout(log, "GameManager.InitializeGame before InitialSetUp"));
    manager.InitialSetUp();
    EXPECT_TRUE(WarnedAbout(log, "needs its notes controller, hit area and gem spawner"));
    EXPECT_EQ(manager.GetGameplayControllers(), nullptr);
    manager.StartGame();
    manager.LooseGame();
    manager.DestroyLevel();
    EXPECT_TRUE(WarnedAbout(log, "GameManager.DestroyLevel before InitialSetUp"));
}

}  // namespace

namespace {

// Quitting from the pause frame while the tutorial note falls, then going to the menu: the next
// level loses health again and knows nothing of the tutorial.
TEST_F(GameManagerTest, ALevelLeftDuringTheTutorialLeavesNoTutorialBehind) {
    SetUpLevel(normal);
    const std::size_t hitListeners = scene.hitArea->OnNoteHit.HandlerCount();
    const std::size_t missListeners = scene.hitArea->OnNoteMissed.HandlerCount();
    manager->StartTutorialLevel();
    manager->StartTutorialLevel();
    EXPECT_TRUE(WarnedAbout(log, "StartTutorialLevel while the tutorial runs"));
    Play(1.0f, false);
    int finished = 0;
    int lost = 0;
    engine::ScopedConnection f = manager->OnTutorialFinished.Connect([&] { ++finished; });
    engine::ScopedConnection l = manager->OnLevelLost.Connect([&] { ++lost; });
    manager->PauseGame();
    manager->LooseGame();
    manager->DestroyLevel();
    runtime.Tick(kFrame);
    lost = 0;

    SetUpLevel(normal);
    EXPECT_EQ(scene.hitArea->OnNoteMissed.HandlerCount(), missListeners);
    manager->StartGame();
    Play(4.0f);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(HP(), 100);
    Miss();
    EXPECT_EQ(lost, 1);
    manager->EndTutorialLevel();  // no tutorial: nothing to end
    EXPECT_TRUE(WarnedAbout(log, "EndTutorialLevel without a tutorial running"));
    EXPECT_EQ(scene.hitArea->OnNoteMissed.HandlerCount(), missListeners);
    manager->DestroyLevel();
    EXPECT_LT(scene.hitArea->OnNoteHit.HandlerCount(), hitListeners);  // the score let go too
}

}  // namespace
