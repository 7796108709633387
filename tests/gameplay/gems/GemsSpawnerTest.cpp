/*
 * Drives the gems spawner inside the real gameplay scene, one 1/60 s tick at a time. The fixture
 * builds the scene, starts a game on a silent song and hooks counters to the wallet and to the
 * spawner's hit signal; the tests then start or stop random spawning and look for active objects
 * in the spawner's pool. A tap travels as a queued touch at the gem's screen position, so it
 * exercises input, picking and payment together. The last test plays the pick-up bursts directly,
 * without any gem.
 */
#include "gameplay/gems/GemsSpawner.h"

#include <gtest/gtest.h>

#include <memory>

#include "boot/GameplaySceneBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Camera.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/SpawnRailController.h"

namespace {

// The real gameplay scene with a silent song (no onsets), so only gems fall.
struct GemsFixture : ::testing::Test {
    engine::Runtime runtime;
    boot::GameplayScene scene;
    data::SongData record{"silence", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::GemsController wallet{0};
    gameplay::GemsSpawner* gems = nullptr;
    int paid = 0;
    int announced = 0;
    // Declared after the wallet and the scene, so both connections are destroyed before the
    // signals they listen to.
    engine::ScopedConnection paidWatch, hitWatch;

    void SetUp() override {
        runtime.GetScreen().SetSize(1080, 1920);
        scene = boot::BuildGameplayScene(runtime);
        scene.gameManager->InitialSetUp();
        gameplay::Song song;
        song._clip = std::make_shared<engine::AudioClip>("silence", 60.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>();
        scene.gameManager->InitializeGame(scene.initialHitAreaInfo, song, record,
                                          gameplay::Difficult{"Normal", 1, 1.0f}, wallet);
        gems = scene.gemsSpawner;
        paidWatch = wallet._numGems.Subscribe([this](int) { ++paid; });
        // Subscribe calls the handler at once with the current value, which would count as a
        // payment before any gem was tapped.
        paid = 0;
        hitWatch = gems->OnGemHit.Connect([this](gameplay::Gem&) { ++announced; });
    }

    // Returns the first active object of the pool, or null when no gem is out; pooled objects that
    // are waiting for reuse are inactive.
    gameplay::Gem* GemInPlay() const {
        for (engine::GameObject* o : gems->_pool->_Objects) {
            if (o->ActiveSelf()) {
                return o->GetComponent<gameplay::Gem>();
            }
        }
        return nullptr;
    }
    int GemsInPlay() const {
        int n = 0;
        for (engine::GameObject* o : gems->_pool->_Objects) {
            n += o->ActiveSelf() ? 1 : 0;
        }
        return n;
    }
    // Runs frames until a gem is out; returns the seconds waited.
    double WaitForGem(double limitSeconds = 20.0) {
        const double start = runtime.GetTime().TimeSinceStartPrecise();
        // Returns about 0 when a gem is already out. On a timeout the result is at least the
        // limit, which is how the callers' ASSERT_LT against 20 s tells a late gem from none.
        while (GemInPlay() == nullptr &&
               runtime.GetTime().TimeSinceStartPrecise() - start < limitSeconds) {
            runtime.Tick(1.0f / 60.0f);
        }
        return runtime.GetTime().TimeSinceStartPrecise() - start;
    }
    void Tap(gameplay::Gem& gem) {
        const engine::Vector3 p =
            runtime.MainCamera()->WorldToScreenPoint(gem.GetTransform().Position());
        // Queuing alone does nothing visible; the tick that follows delivers the touch. The
        // position is taken just before it, because the gem moves with every tick.
        runtime.GetInput().QueueTouch({0, {p.x, p.y}, engine::TouchPhase::Began, 0.0});
        runtime.Tick(1.0f / 60.0f);
    }
};

}  // namespace

TEST_F(GemsFixture, AnUntappedGemDisappearsAfterItsLifetimeAndTheNextFollowsAfterANewDelay) {
    gems->StartRandomSpawn();
    const double firstDelay = WaitForGem();
    EXPECT_GE(firstDelay, 5.0 - 1e-3);
    // The delay lies between 5 and 15 s, but a gem is only noticed at the end of a tick, so the
    // wait may run over by one frame.
    EXPECT_LE(firstDelay, 15.0 + 1.0 / 60.0);
    EXPECT_EQ(GemsInPlay(), 1);
    const double shownAt = runtime.GetTime().TimeSinceStartPrecise();
    while (GemInPlay() != nullptr) {
        runtime.Tick(1.0f / 60.0f);
    }
    // The lifetime is 1 s; both its start and its end are seen on frame boundaries, hence two
    // frames of tolerance.
    EXPECT_NEAR(runtime.GetTime().TimeSinceStartPrecise() - shownAt, 1.0, 2.0 / 60.0);
    EXPECT_EQ(paid, 0);
    const double nextDelay = WaitForGem();
    // The wait starts only after the tick in which the gem vanished, so part of the new delay may
    // already have gone by and the lower bound is loosened as well.
    EXPECT_GE(nextDelay, 5.0 - 2.0 / 60.0);
    EXPECT_LE(nextDelay, 15.0 + 2.0 / 60.0);
}

// Each round starts and stops the spawner, so the same pooled objects come back. A handler left
// over from an earlier round would push the counters above one per tap.
TEST_F(GemsFixture, ATappedGemPaysOnceAndIsAnnouncedOnceEvenWhenItsObjectIsReused) {
    for (int round = 0; round < 6; ++round) {  // more rounds than the pool has gems
        gems->StartRandomSpawn();
        ASSERT_LT(WaitForGem(), 20.0);
        gameplay::Gem* gem = GemInPlay();
        ASSERT_NE(gem, nullptr);
        // Gems fall at the average speed of the notes; the sign is negative because down is
        // negative y.
        EXPECT_EQ(gem->_rb->velocity.y, -scene.notesController->_notesSpawner->GetAverageSpeed());
        // 18 frames are 0.3 s, well inside the gem's lifetime of 1 s, so it is still out when
        // tapped.
        for (int i = 0; i < 18; ++i) {  // out of the spawn zone, as a player's reaction allows
            runtime.Tick(1.0f / 60.0f);
        }
        Tap(*gem);
        EXPECT_EQ(GemsInPlay(), 0);
        gems->StopRandomSpawn();
    }
    // Six gems at 10 each, starting from an empty wallet.
    EXPECT_EQ(wallet._numGems.Value(), 60);
    EXPECT_EQ(paid, 6);
    EXPECT_EQ(announced, 6);
    // Rounds are at least 5 s apart, longer than a burst lasts, so only the burst of the last tap
    // is still listed.
    EXPECT_EQ(scene.gemsSpawner->GetComponent<gameplay::GemVFXController>()->_vfxPlaying.size(),
              1u);
}

TEST_F(GemsFixture, StoppingWhileAGemFallsRemovesItWithoutAPickUpOrAnExpiry) {
    gems->StartRandomSpawn();
    ASSERT_LT(WaitForGem(), 20.0);
    gameplay::Gem* gem = GemInPlay();
    int expired = 0;
    engine::ScopedConnection e = gem->OnDestroyedByTime.Connect([&](gameplay::Gem&) { ++expired; });
    gems->StopRandomSpawn();
    EXPECT_FALSE(gems->_active);
    EXPECT_EQ(GemsInPlay(), 0);
    // Stopping must also unhook the gem, or its next use would reach the old handler too.
    EXPECT_EQ(gem->OnHit.HandlerCount(), 0u);
    // 20 s is longer than the longest delay of 15 s, so a spawn left pending would have come due
    // by now.
    for (int i = 0; i < 60 * 20; ++i) {
        runtime.Tick(1.0f / 60.0f);
    }
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(GemsInPlay(), 0);  // nothing was scheduled again
}

TEST_F(GemsFixture, WhileEveryRailIsTakenAttemptsArePostponed) {
    auto* rails = scene.notesController->GetComponent<gameplay::SpawnRailController>();
    gems->StartRandomSpawn();
    for (int i = 0; i < 60 * 40; ++i) {
        // The rails are taken again before every tick, so one that is released during a frame is
        // not free for an attempt in the next.
        for (int r = 0; r < 3; ++r) {
            rails->SetRailNotAvaiable(r);
        }
        runtime.Tick(1.0f / 60.0f);
        ASSERT_EQ(GemsInPlay(), 0);
    }
    EXPECT_TRUE(gems->IsInvoking());  // still trying
    rails->ResetRails();
    // The longest delay is 15 s; the extra second leaves room for frame steps.
    EXPECT_LT(WaitForGem(), 16.0);
}

namespace {

TEST_F(GemsFixture, PickUpBurstsStayOutUntilTheirParticlesRunOutAndASixthFindsNone) {
    auto* vfx = scene.gemsSpawner->GetComponent<gameplay::GemVFXController>();
    for (int i = 0; i < 6; ++i) {
        vfx->PlayHitVFX({0.0f, 0.0f, 0.0f});
    }
    // Six calls leave five entries: the sixth gets no instance and must add nothing to the list.
    ASSERT_EQ(vfx->_vfxPlaying.size(), 5u);
    for (const auto& [instance, pool] : vfx->_vfxPlaying) {
        EXPECT_TRUE(instance->ActiveSelf());
    }
    runtime.Tick(1.0f / 60.0f);
    const auto* burst = vfx->_vfxPlaying.front().first->GetComponent<engine::ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    EXPECT_GT(burst->ParticleCount(), 0u);
    EXPECT_TRUE(burst->IsAlive());

    int frames = 0;
    // The cap of 120 frames, 2 s, ends the loop if a burst never finishes; the check after it then
    // fails instead of hanging.
    while (!vfx->_vfxPlaying.empty() && frames < 120) {
        runtime.Tick(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_TRUE(vfx->_vfxPlaying.empty());
    EXPECT_GT(frames, 10);  // the particles had a life of their own before the return
    for (engine::GameObject* o : vfx->_hitPool->_Objects) {
        EXPECT_FALSE(o->ActiveSelf());
    }
}

}  // namespace
