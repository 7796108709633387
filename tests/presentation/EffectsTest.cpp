/*
 * Raises gameplay events and checks which particle effects and haptics answer them. The burst and
 * haptics tests wire a hit area to a single controller by hand, while the PlantEffects tests run a
 * whole plant scene with its level started. Results are read from private state: the list of
 * playing bursts, the emitters' flags and the requests a recording device has kept. The haptics
 * and plant tests also tear the level down, after which the same events must have no effect.
 */
#include <gtest/gtest.h>

#include "boot/prefabs/FeedbackPrefabs.h"
#include "engine/fx/ParticleEffect.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/gems/GemsSpawner.h"
#include "platform/headless/RecordingHaptics.h"
#include "presentation/PlantScene.h"
#include "presentation/fx/HitAreaVFXController.h"
#include "presentation/haptics/HapticsController.h"

namespace {

using plant_test::PlantScene;

// A hit area with the shipped hit bursts, one per note kind, and a note of each kind.
struct BurstScene {
    engine::Runtime runtime;
    gameplay::HitArea* hitArea = nullptr;
    presentation::HitAreaVFXController* vfx = nullptr;
    std::array<gameplay::SongNote*, 4> notes{};

    // The templates, ids and positions are all filled in before construction ends, so they are in
    // place when the runtime starts ticking.
    BurstScene() {
        runtime.BeginConstruction();
        engine::GameObject& area = runtime.CreateObject("HitArea");
        hitArea = &area.AddComponent<gameplay::HitArea>();
        vfx = &area.AddComponent<presentation::HitAreaVFXController>();
        vfx->NoteHitVFXPrefabs = {boot::MakeNoteHitBurstPrefab(0), boot::MakeNoteHitBurstPrefab(1),
                                  boot::MakeNoteHitBurstPrefab(2)};
        for (std::size_t kind = 0; kind < notes.size(); ++kind) {
            notes[kind] = &runtime.CreateObject("Note").AddComponent<gameplay::SunNote>();
            notes[kind]->_id = static_cast<std::int32_t>(kind);  // 3 has no burst
            // The kind doubles as the x position, so a burst's place tells which note it was made
            // for.
            notes[kind]->GetTransform().SetPosition({static_cast<float>(kind), -3.0f, 0.0f});
        }
        runtime.EndConstruction();
    }
    void Hit(std::size_t kind) {
        hitArea->OnNoteHit.Raise(gameplay::HitInfo(notes[kind], 1.0f, 1.0f));
    }
};

TEST(HitBursts, TenLiveBurstsOfAKindLeaveTheEleventhWithoutOneButOtherKindsStillBurst) {
    BurstScene s;
    for (int i = 0; i < 10; ++i) {
        s.Hit(0);
    }
    EXPECT_EQ(s.vfx->_vfxPlaying.size(), 10u);
    s.runtime.Tick(1.0f / 60.0f);
    // The ten bursts are still running one frame later, so this hit finds no free instance of its
    // kind and is dropped without taking a running one.
    s.Hit(0);
    EXPECT_EQ(s.vfx->_vfxPlaying.size(), 10u);
    s.Hit(1);
    s.Hit(3);  // a kind without a template
    // Ten bursts of kind 0 and one of kind 1; the hit of kind 3 adds nothing. Each entry pairs an
    // instance with the pool it came from, and the last one must name pool 1.
    ASSERT_EQ(s.vfx->_vfxPlaying.size(), 11u);
    EXPECT_EQ(s.vfx->_vfxPlaying.back().first->GetTransform().Position().x, 1.0f);
    EXPECT_EQ(s.vfx->_vfxPlaying.back().second, &s.vfx->_noteHitVFXPools[1]);
    EXPECT_TRUE(s.vfx->_vfxPlaying.back().first->GetComponent<engine::ParticleEffect>()->IsAlive());

    // Each instance goes back once its burst has run out, and can burst again.
    for (int i = 0; i < 60; ++i) {
        // Sixty frames make one second, which is longer than a burst lives.
        s.runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_TRUE(s.vfx->_vfxPlaying.empty());
    for (engine::GameObject* burst : s.vfx->_noteHitVFXPools[0].Objects()) {
        EXPECT_FALSE(burst->ActiveSelf());
    }
    // All ten instances of this kind had been in use, so this hit shows that the limit counts live
    // bursts and not bursts ever made.
    s.Hit(0);
    EXPECT_EQ(s.vfx->_vfxPlaying.size(), 1u);
}

TEST(Haptics, EachEventAsksForItsHapticAndNothingOnceTheLevelIsGone) {
    engine::Runtime runtime;
    runtime.BeginConstruction();
    auto& area = runtime.CreateObject("HitArea").AddComponent<gameplay::HitArea>();
    auto& gems = runtime.CreateObject("Gems").AddComponent<gameplay::GemsSpawner>();
    auto& controller =
        runtime.CreateObject("Haptics").AddComponent<presentation::HapticsController>();
    auto& note = runtime.CreateObject("Note").AddComponent<gameplay::SunNote>();
    auto& gem = runtime.CreateObject("Gem").AddComponent<gameplay::Gem>();
    runtime.EndConstruction();
    engine::Event<> levelLost;
    platform::headless::RecordingHaptics device;
    // Both pointers are set before Initialize, and the level-lost signal is here a bare event, so
    // no game manager is needed.
    controller._haptics = &device;
    controller._gameManager = &levelLost;
    controller.Initialize(area, gems);

    using platform::HapticType;
    struct Case {
        const char* event;
        std::function<void()> raise;
        HapticType want;
    };
    // The events are kept as callables so that the same five can be raised again once the level is
    // gone.
    const std::vector<Case> cases = {
        {"hit", [&] { area.OnNoteHit.Raise(gameplay::HitInfo(&note, 1, 1)); },
         HapticType::MediumImpact},
        {"gem", [&] { gems.OnGemHit.Raise(gem); }, HapticType::MediumImpact},
        {"failed hit", [&] { area.OnNoteFailedHit.Raise(note); }, HapticType::Failure},
        {"miss", [&] { area.OnNoteMissed.Raise(note); }, HapticType::Failure},
        {"level lost", [&] { levelLost.Raise(); }, HapticType::Failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Cleared for each case, so the comparison also fails on a second request or one left over
        // from the case before.
        device.played.clear();
        c.raise();
        EXPECT_EQ(device.played, std::vector<HapticType>{c.want});
    }

    // The switch belongs to the haptics layer: off, the requests are silenced there.
    device.SetHapticsEnabled(false);
    device.played.clear();
    area.OnNoteMissed.Raise(note);
    EXPECT_TRUE(device.played.empty());
    // Switched on again, so that the silence after the level is destroyed can only come from the
    // dropped subscriptions and not from the switch.
    device.SetHapticsEnabled(true);

    controller.HandleLevelDestroyed(area, gems);
    for (const Case& c : cases) {
        c.raise();
    }
    EXPECT_TRUE(device.played.empty());
}

// Each test begins with a level started and no note hit yet, so the plant is still growing.
class PlantEffects : public testing::Test {
protected:
    void SetUp() override {
        scene.Start();
        scene.StartLevel();
    }
    presentation::PlantVFXController& Vfx() { return scene.Vfx(); }
    [[nodiscard]] int NiceCombosPlaying() {
        int playing = 0;
        for (engine::ParticleEffect* e : scene.Vfx()._niceComboVFXs) {
            playing += e->IsEmitting() ? 1 : 0;
        }
        return playing;
    }
    // Puts the emitters back to rest, so that a combo effect started by an earlier step is not
    // counted again.
    void StopAll() {
        for (engine::ParticleEffect* e : scene.Vfx()._niceComboVFXs) {
            e->Stop();
            e->Clear();
        }
    }
    PlantScene scene;
};

TEST_F(PlantEffects, TheNiceComboPlaysAtEveryTenthStepOnly) {
    for (int combo = 1; combo <= 31; ++combo) {
        SCOPED_TRACE(combo);
        StopAll();
        // The combo is set directly, without a hit, so that only the step itself can start an
        // effect: 29 gives none, 30 gives one, 31 none again.
        scene.score._combo.Set(static_cast<float>(combo));
        EXPECT_EQ(NiceCombosPlaying(), combo % 10 == 0 ? 1 : 0);
    }
}

TEST_F(PlantEffects, ACarriedOverComboOfTenPlaysAsSoonAsTheEffectsAreAttached) {
    // A scene of its own is needed because the fixture's level has already started, and here the
    // combo must stand at 20 before the effects attach. It does not change afterwards, so the
    // effect can only come from the value found at that moment.
    PlantScene s;
    s.Start();
    s.score._combo.Set(20.0f);
    s.StartLevel();
    int playing = 0;
    for (engine::ParticleEffect* e : s.Vfx()._niceComboVFXs) {
        playing += e->IsEmitting() ? 1 : 0;
    }
    EXPECT_EQ(playing, 1);
}

TEST_F(PlantEffects, WithRateOneTheSparklePlaysOnEveryHitWhileDancingAndNeverWhileGrowing) {
    // A rate of one takes chance out of the sparkle, so its absence on the first hit is due to the
    // growing plant alone.
    Vfx()._dancingVFXRate = 1.0f;
    scene.Hit();
    EXPECT_FALSE(Vfx()._dancingVFX->IsEmitting());
    scene.FinishGrowing();
    EXPECT_TRUE(Vfx()._growFinishedVFX->IsEmitting());
    scene.Hit();
    EXPECT_TRUE(Vfx()._dancingVFX->IsEmitting());
}

TEST_F(PlantEffects, AFailureStopsTheRewardsAndPuffsButTheShowerRunsUntilThePlantCries) {
    scene.FinishGrowing();
    Vfx()._dancingVFXRate = 1.0f;
    // Called directly, so the test need not wait for the dance that brings the shower.
    scene.Dance().OnShowerStarted();
    for (engine::ParticleEffect* e : Vfx()._showerVFXs) {
        EXPECT_TRUE(e->IsEmitting());
    }
    scene.Hit();
    // Ten is a combo step, so both rewards, the sparkle and the nice combo, are running before the
    // failure. Without that, finding them stopped later would prove nothing.
    scene.score._combo.Set(10.0f);
    ASSERT_TRUE(Vfx()._dancingVFX->IsEmitting());
    ASSERT_EQ(NiceCombosPlaying(), 1);

    // The failure as the effects see it, without the crying that the plant adds.
    Vfx().HandleNoteHitFailed(*scene.note);
    EXPECT_TRUE(Vfx()._failVFX->IsEmitting());
    EXPECT_FALSE(Vfx()._dancingVFX->IsEmitting());
    EXPECT_EQ(NiceCombosPlaying(), 0);
    for (engine::ParticleEffect* e : Vfx()._showerVFXs) {
        EXPECT_TRUE(e->IsEmitting());
    }
    // A real miss makes the dancing plant cry, which ends the shower too.
    scene.Miss();
    for (engine::ParticleEffect* e : Vfx()._showerVFXs) {
        EXPECT_FALSE(e->IsEmitting());
    }
}

TEST_F(PlantEffects, ADestroyedLevelDetachesEveryHandlerAndTheComboObservation) {
    // The count is compared with the one before, so the check holds however many other observers
    // the combo has.
    const std::size_t observers = scene.score._combo.ObserverCount();
    scene.DestroyLevel();
    EXPECT_EQ(scene.score._combo.ObserverCount(), observers - 1);
    EXPECT_EQ(scene.hitArea->OnNoteFailedHit.HandlerCount(), 0u);
    EXPECT_EQ(scene.plant->AnimationController().OnGrowFinished.HandlerCount(), 0u);
    EXPECT_EQ(scene.Dance().OnCryingStarted.HandlerCount(), 0u);
    // The plant can still be made to finish growing after the level is gone; the effect that
    // answered this before must now stay off.
    scene.FinishGrowing();
    EXPECT_FALSE(Vfx()._growFinishedVFX->IsEmitting());
}

}  // namespace
