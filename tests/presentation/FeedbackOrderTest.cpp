#include <gtest/gtest.h>

#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/fx/ParticleEffect.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/Onset.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "platform/Haptics.h"
#include "presentation/PlantScene.h"
#include "presentation/fx/HitAreaVFXController.h"

namespace {

using platform::HapticType;

// Haptics that note, at each request, what the other handlers of the same event have done.
class ProbeHaptics final : public platform::Haptics {
public:
    std::function<void(HapticType)> onPlay;
    void Play(HapticType type) override { onPlay(type); }
    void SetHapticsEnabled(bool) override {}
    [[nodiscard]] bool HapticsEnabled() const override { return true; }
};

// The gameplay scene as quick play builds it, one level set up by the game manager.
class FeedbackOrder : public testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        boot::GameplaySceneSettings settings;
        settings.animatorControllers = &plant_test::ShippedControllers();
        settings.haptics = &haptics;
        haptics.onPlay = [this](HapticType type) { played.push_back(type); };
        scene = boot::BuildGameplayScene(runtime, settings);
        gameManager = scene.gameManager;
        gameManager->InitialSetUp();
        // Subscribed after health and before the level's own handlers: it runs between them.
        probe = scene.hitArea->OnNoteHit.Connect(
            [this](const gameplay::HitInfo&) { atProbe = Snapshot(); });
        probeMiss = scene.hitArea->OnNoteMissed.Connect(
            [this](gameplay::SongNote&) { atProbe = Snapshot(); });
        song._name = "order";
        song._clip = std::make_shared<engine::AudioClip>("order", 60.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>(
            std::vector<gameplay::Onset>{{30.0f, 0.1f, 1.0f}});
        gameManager->InitializeGame(scene.initialHitAreaInfo, song, record, difficult, wallet);
        boot::AttachLevelFeedback(scene, song);
        gameManager->StartGame();
        runtime.Tick(plant_test::kFrame);

        runtime.BeginConstruction();
        note = &runtime.CreateObject("Note").AddComponent<gameplay::WaterNote>();
        runtime.EndConstruction();
        note->_id = 1;
    }

    struct State {
        std::size_t bursts = 0;
        std::int32_t hp = 0;
        float growSpeed = 0.0f;
        float combo = 0.0f;
        bool sparkling = false;
    };
    State Snapshot() {
        State s;
        s.bursts = scene.hitAreaVFX->_vfxPlaying.size();
        s.hp = Controllers()._hpController._hp._currentHP.Value();
        s.growSpeed = scene.plantController->_growingController->_animator->GetFloat("Speed");
        s.combo = Controllers()._scoreController._combo.Value();
        auto* vfx = scene.plantController->GetComponent<presentation::PlantVFXController>();
        s.sparkling = vfx->_dancingVFX->IsEmitting();
        return s;
    }

    gameplay::GameplayControllers& Controllers() { return *gameManager->GetGameplayControllers(); }

    engine::Runtime runtime;
    ProbeHaptics haptics;
    std::vector<HapticType> played;
    boot::GameplayScene scene;
    gameplay::GameManager* gameManager = nullptr;
    gameplay::Song song;
    gameplay::Difficult difficult{"Normal", 1, 1.0f};
    data::SongData record{"order", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::GemsController wallet{0};
    gameplay::SongNote* note = nullptr;
    engine::ScopedConnection probe, probeMiss;
    State atProbe;
};

// Hit bursts, health, (screens), plant animation, plant effects, score and combo, haptics.
TEST_F(FeedbackOrder, AHitReachesBurstsThenThePlantThenTheScoreThenTheHaptics) {
    const float speed = scene.plantController->_growingController->_speed;
    State atCombo;
    auto comboProbe = Controllers()._scoreController._combo.Subscribe(
        [&](const float&) { atCombo = Snapshot(); });
    State atHaptic;
    haptics.onPlay = [&](HapticType type) {
        played.push_back(type);
        atHaptic = Snapshot();
    };
    scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, 10.0f, 1.0f));

    EXPECT_EQ(atProbe.bursts, 1u);        // the burst came first
    EXPECT_EQ(atProbe.growSpeed, 0.0f);   // the plant not yet
    EXPECT_EQ(atProbe.combo, 1.0f);       // nor the score
    EXPECT_EQ(atCombo.growSpeed, speed);  // the plant grew before the combo rose
    EXPECT_EQ(atHaptic.combo, 2.0f);      // the haptic came last
    EXPECT_EQ(played, std::vector<HapticType>{HapticType::MediumImpact});

    // Grown: the plant's sparkle (played on every hit here) comes before the combo rises.
    auto* vfx = scene.plantController->GetComponent<presentation::PlantVFXController>();
    vfx->_dancingVFXRate = 1.0f;
    scene.plantController->_growingController->OnGrowFinished();
    scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, 10.0f, 1.0f));
    EXPECT_FALSE(atProbe.sparkling);
    EXPECT_TRUE(atCombo.sparkling);
}

// A miss that empties health loses the level inside the health handler: the plant, whose
// handler runs later, finds itself frozen, and the haptics give two failures, one for the lost
// level and one for the miss, in the same frame.
TEST_F(FeedbackOrder, AMissThatLosesTheLevelFreezesThePlantAndGivesTwoFailures) {
    scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, 10.0f, 1.0f));
    played.clear();
    int lost = 0;
    auto onLost = gameManager->OnLevelLost.Connect([&] { ++lost; });
    scene.hitArea->OnNoteMissed.Raise(*note);
    EXPECT_EQ(atProbe.hp, 0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(scene.plantController->_growingController->_animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(played, (std::vector<HapticType>{HapticType::Failure, HapticType::Failure}));
}

TEST_F(FeedbackOrder, ADestroyedLevelLeavesOnlyTheSceneLongHandlers) {
    const std::size_t onHit = scene.hitArea->OnNoteHit.HandlerCount();
    EXPECT_EQ(onHit, 6u);  // bursts, probe, plant, plant effects, score, haptics
    boot::ReleaseLevelFeedback(scene);
    gameManager->DestroyLevel();
    EXPECT_EQ(scene.hitArea->OnNoteHit.HandlerCount(), 2u);     // bursts, probe
    EXPECT_EQ(scene.hitArea->OnNoteMissed.HandlerCount(), 2u);  // health, probe
    EXPECT_EQ(scene.gemsSpawner->OnGemHit.HandlerCount(), 0u);
    EXPECT_EQ(gameManager->OnLevelLost.HandlerCount(), 0u);
}

// Quick play and the sim release the level's feedback before each tear-down and attach it after
// each set-up: the next level buzzes once per hit, and a lost level once.
TEST_F(FeedbackOrder, TheNextLevelAfterATearDownBuzzesOncePerHit) {
    boot::ReleaseLevelFeedback(scene);
    gameManager->DestroyLevel();
    runtime.Tick(plant_test::kFrame);
    gameManager->InitializeGame(scene.initialHitAreaInfo, song, record, difficult, wallet);
    boot::AttachLevelFeedback(scene, song);
    gameManager->StartGame();
    runtime.Tick(plant_test::kFrame);
    played.clear();

    scene.hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, 10.0f, 1.0f));
    EXPECT_EQ(played, std::vector<HapticType>{HapticType::MediumImpact});
    played.clear();
    gameManager->LooseGame();
    EXPECT_EQ(played, std::vector<HapticType>{HapticType::Failure});
}

}  // namespace
