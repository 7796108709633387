/*
 * Plays particle effects through runtime frames and checks when they emit, how long they live, how
 * children follow the parent and how single particles change; a last test covers material
 * properties. The fixture builds each effect with one burst of eight particles at time 0, and
 * simulated time passes only when a test ticks the runtime. The expected counts therefore follow
 * from the number of 0.1 s frames set against the lifetime and duration.
 */
#include <gtest/gtest.h>

#include "engine/fx/Material.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

class ParticleEffectTest : public ::testing::Test {
protected:
    // Settings made before Awake and OnEnable, as an object template makes them.
    ParticleEffect& Make(const char* name, Transform* parent = nullptr,
                         void (*configure)(ParticleEffect&) = nullptr) {
        // Awake and OnEnable are held back from here to EndConstruction, so a playOnAwake effect
        // starts with its final settings.
        runtime.BeginConstruction();
        GameObject& o = runtime.CreateObject(name, parent);
        ParticleEffect& e = o.AddComponent<ParticleEffect>();
        e.playOnAwake = false;
        e.rateOverTime = 0.0f;
        // With the rate at zero this burst is the only source, so the count is 8 as soon as Play
        // returns.
        e.bursts = {{0.0f, 8}};
        e.startLifetimeSeconds = 0.5f;
        e.durationSeconds = 1.0f;
        // Runs after the defaults so that it can override them. It is a plain function pointer, so
        // only lambdas without captures fit.
        if (configure != nullptr) {
            configure(e);
        }
        runtime.EndConstruction();
        return e;
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            runtime.Tick(dt);
        }
    }
    Runtime runtime;
};

TEST_F(ParticleEffectTest, AliveWhileEmittingOrHoldingParticlesThenNot) {
    ParticleEffect& e = Make("hit burst");
    EXPECT_FALSE(e.IsAlive());
    e.Play();
    EXPECT_TRUE(e.IsAlive());
    EXPECT_EQ(e.ParticleCount(), 8u);
    e.Stop();
    EXPECT_FALSE(e.IsEmitting());
    EXPECT_TRUE(e.IsAlive());  // its particles run out first
    // 0.3 s is still inside the 0.5 s lifetime; three more frames make 0.6 s and outlast it.
    Frames(3);
    EXPECT_TRUE(e.IsAlive());
    Frames(3);
    EXPECT_EQ(e.ParticleCount(), 0u);
    EXPECT_FALSE(e.IsAlive());
}

TEST_F(ParticleEffectTest, PlayKeepsAPlayingEffectGoingAndAOneShotEndsByItself) {
    ParticleEffect& e = Make("sparkle");
    e.rateOverTime = 10.0f;
    e.Play();
    Frames(3);
    const std::size_t before = e.ParticleCount();
    e.Play();  // already playing: no restart, no second burst
    EXPECT_EQ(e.ParticleCount(), before);
    Frames(8);  // past the 1 s duration
    EXPECT_FALSE(e.IsEmitting());
    // Another 0.6 s outlasts the 0.5 s life of the last particle emitted before the duration ran
    // out.
    Frames(6);
    EXPECT_FALSE(e.IsAlive());

    ParticleEffect& loop = Make("shower");
    loop.looping = true;
    loop.Play();
    // 2.3 s in, the third loop's burst from 2.0 s is 0.3 s old and still alive, while the earlier
    // ones are gone.
    Frames(23);
    EXPECT_TRUE(loop.IsEmitting());
    EXPECT_GT(loop.ParticleCount(), 0u);  // the burst comes again every loop
}

TEST_F(ParticleEffectTest, TheBufferIsFixedAndChildrenPlayStopAndLiveWithTheParent) {
    // The cap is set during construction, before Awake, and cuts the burst of 8 down to 5.
    ParticleEffect& parent =
        Make("confetti", nullptr, [](ParticleEffect& e) { e.maxParticles = 5; });
    ParticleEffect& child = Make("glitter", &parent.GetTransform());
    parent.Play();
    EXPECT_EQ(parent.ParticleCount(), 5u);
    EXPECT_EQ(child.ParticleCount(), 8u);
    // Stop reaches the child by default, while Clear(false) empties only the parent. That leaves
    // the child's particles as the one thing keeping the parent alive.
    parent.Stop();
    parent.Clear(false);
    EXPECT_TRUE(parent.IsAlive());  // the child still holds particles
    EXPECT_FALSE(parent.IsAlive(false));
    Frames(6);
    EXPECT_FALSE(parent.IsAlive());
}

TEST_F(ParticleEffectTest, ParticlesMoveFadeAndGrowOverTheirLife) {
    ParticleEffect& e = Make("puff");
    e.GetTransform().SetPosition({1, 2, 3});
    // Without spread all eight particles take the same path, so checking the first one is enough.
    e.spreadDegrees = 0.0f;
    e.startSpeed = 2.0f;
    e.startLifetimeSeconds = 1.0f;
    e.startColor = {1, 1, 1, 1};
    e.endColor = {1, 0, 0, 0};
    e.endSize = 3.0f;
    e.Play();
    // Five frames are 0.5 s, half of the 1 s life, so green and alpha are halfway from 1 to 0, and
    // the height is 2 + 2 * 0.5 = 3.
    Frames(5);
    ASSERT_EQ(e.ParticleCount(), 8u);
    const Particle& p = e.Particles()[0];
    EXPECT_NEAR(p.position.y, 3.0f, 1e-4f);  // straight up at 2 units/s for 0.5 s
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 2.0f, 1e-4f);
}

TEST_F(ParticleEffectTest, APooledEffectStartsAfreshEachTimeItIsShown) {
    ParticleEffect& e = Make("pooled", nullptr, [](ParticleEffect& p) { p.playOnAwake = true; });
    EXPECT_TRUE(e.IsAlive());
    GameObject& o = e.GetGameObject();
    o.SetActive(false);
    EXPECT_FALSE(e.IsAlive());
    o.SetActive(true);
    EXPECT_TRUE(e.IsAlive());
    Frames(2);
    o.SetActive(false);
    Frames(10);  // hidden: not simulated, nothing kept
    EXPECT_EQ(e.ParticleCount(), 0u);
    o.SetActive(true);
    // Exactly 8 means a new burst with nothing left over from the earlier showing.
    EXPECT_EQ(e.ParticleCount(), 8u);
}

TEST(MaterialTest, PropertiesByNameAndCopyingAllOfThem) {
    Material night("Night");
    night.SetColor("_SkyTint", {0, 0, 0.3f, 1});
    night.SetFloat("_EnableStars", 1.0f);
    night.SetTexture("_StarsCubemap", "stars_night");
    Material sky("Sky");
    sky.SetFloat("_EnableStars", 0.0f);
    sky.SetFloat("_Exposure", 1.3f);
    EXPECT_EQ(sky.GetColor("_SkyTint"), Color::Clear());  // missing: a clear colour
    EXPECT_TRUE(sky.GetTexture("_StarsCubemap").empty());

    // The copy replaces the whole set: _EnableStars goes from 0 to 1, and _Exposure, which night
    // lacks, disappears.
    sky.CopyPropertiesFromMaterial(night);
    EXPECT_EQ(sky.GetColor("_SkyTint"), (Color{0, 0, 0.3f, 1}));
    EXPECT_FLOAT_EQ(sky.GetFloat("_EnableStars"), 1.0f);
    EXPECT_EQ(sky.GetTexture("_StarsCubemap"), "stars_night");
    EXPECT_FALSE(sky.HasFloat("_Exposure"));  // the copy is the other material's set
    // Writing to the copy must not reach the source, so the two materials cannot share their
    // property storage.
    sky.SetTexture("_StarsCubemap", "stars_day");
    EXPECT_EQ(night.GetTexture("_StarsCubemap"), "stars_night");
}

}  // namespace
