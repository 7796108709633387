/*
 * Builds the particle effects and sky materials of the game's feedback, with the tuning written
 * out as literals. Most effects pass through two helpers: Child makes an object at a local
 * position, and Burst gives an object a single emission whose size, colour and gravity the caller
 * then sets. Effects that emit over time fill in their ParticleEffect directly. The note-hit burst
 * is a prefab whose lambda does the building when given a root; the other effects are built at
 * once, and callers get references or pointers to components the objects hold.
 */
#include "boot/prefabs/FeedbackPrefabs.h"

#include <array>

#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "presentation/sky/BlendeableSkyboxs.h"

namespace boot {

namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleEffect;
using engine::Vector3;

// Takes 0xRRGGBB, with alpha passed apart: 0xFFC93C splits into 255, 201 and 60, giving about
// (1.0, 0.79, 0.24).
constexpr Color Hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            a};
}

// Keeps the colour and drops only alpha, so a particle ending on it thins out instead of darkening
// toward black.
constexpr Color Faded(Color c) {
    return {c.r, c.g, c.b, 0.0f};
}

// A one-shot: `count` particles at once, nothing after.
ParticleEffect& Burst(GameObject& o, int count, float lifetime, float speed, float spread) {
    auto& e = o.AddComponent<ParticleEffect>();
    // Eight slots above the burst, so the cap cannot trim it: a count of 22 allows 30.
    e.maxParticles = count + 8;
    e.durationSeconds = 0.1f;
    // With no steady rate, the burst at time zero is the only source of particles.
    e.rateOverTime = 0.0f;
    e.bursts = {{0.0f, count}};
    e.startLifetimeSeconds = lifetime;
    e.startSpeed = speed;
    e.spreadDegrees = spread;
    return e;
}

GameObject& Child(engine::Runtime& runtime, GameObject& parent, const char* name, Vector3 at) {
    GameObject& o = runtime.CreateObject(name, &parent.GetTransform());
    o.GetTransform().SetLocalPosition(at);
    return o;
}

}  // namespace

engine::Prefab MakeNoteHitBurstPrefab(int kind) {
    // The kind is captured by value, so the lambda stays valid after this function has returned.
    return {"NoteHitBurst", [kind](GameObject& root) {
                struct Look {
                    Color spark, flash;
                    int count;
                    float speed, spread, gravity, size;
                };
                static constexpr std::array<Look, 3> kLooks = {{
                    // Sun: a ring of gold sparks.
                    {Hex(0xFFC93C), Hex(0xFFF1B8, 0.8f), 22, 4.5f, 180.0f, 0.4f, 0.22f},
                    // Water: drops thrown up that fall back.
                    {Hex(0x3DA5F5), Hex(0xCDEBFF, 0.8f), 18, 5.0f, 55.0f, 1.4f, 0.2f},
                    // Nurture: green flecks that drift up.
                    {Hex(0x8BD97B), Hex(0xDDF7D2, 0.8f), 18, 3.0f, 180.0f, -0.25f, 0.24f},
                }};
                // The remainder keeps the index inside the table: kind 4 gives entry 1, water. A
                // negative kind becomes a large unsigned number first, so it lands inside too.
                const Look& look = kLooks[static_cast<std::size_t>(kind) % kLooks.size()];
                // playOnAwake keeps its default here, while the effects built under a parent below
                // switch it off.
                ParticleEffect& sparks = Burst(root, look.count, 0.5f, look.speed, look.spread);
                sparks.startSize = look.size;
                sparks.endSize = 0.3f;
                sparks.gravityModifier = look.gravity;
                sparks.startColor = look.spark;
                sparks.endColor = Faded(look.spark);
                // A soft flash under the sparks: the hit reads at a glance.
                GameObject& flash = root.GetRuntime().CreateObject("Flash", &root.GetTransform());
                // One particle with no speed stays where the hit was, and at 0.22 seconds it is
                // gone before the sparks, which live 0.5.
                ParticleEffect& glow = Burst(flash, 1, 0.22f, 0.0f, 0.0f);
                glow.startSize = 0.9f;
                glow.endSize = 1.8f;
                glow.startColor = look.flash;
                glow.endColor = Faded(look.flash);
            }};
}

ParticleEffect& MakeDanceSparkles(engine::Runtime& runtime, GameObject& parent, Vector3 at) {
    GameObject& o = Child(runtime, parent, "DanceSparkles", at);
    // Set up without Burst, because this effect needs a steady rate as well as its opening burst.
    auto& e = o.AddComponent<ParticleEffect>();
    e.playOnAwake = false;
    // One run emits 8 at once and 18 a second for 1.5 seconds, 8 + 27 = 35 in all, which stays
    // under this cap.
    e.maxParticles = 48;
    e.durationSeconds = 1.5f;
    e.rateOverTime = 18.0f;
    e.bursts = {{0.0f, 8}};
    e.startLifetimeSeconds = 1.0f;
    e.startSpeed = 1.6f;
    e.spreadDegrees = 180.0f;
    e.gravityModifier = -0.05f;
    e.startSize = 0.2f;
    e.endSize = 0.1f;
    e.startColor = Hex(0xFFF4C2);
    e.endColor = Faded(Hex(0xFFC93C));
    return e;
}

ParticleEffect& MakeBloom(engine::Runtime& runtime, GameObject& parent, Vector3 at) {
    GameObject& o = Child(runtime, parent, "Bloom", at);
    ParticleEffect& petals = Burst(o, 36, 1.0f, 3.2f, 180.0f);
    // Burst leaves playOnAwake alone, so each effect that must wait for its cue turns it off after
    // the call.
    petals.playOnAwake = false;
    petals.startSize = 0.34f;
    petals.endSize = 0.5f;
    petals.gravityModifier = 0.25f;
    petals.startColor = Hex(0xF7A1C4);
    petals.endColor = Faded(Hex(0xFFE0EC));
    // A child of the petals' object, set slightly off along z so the two bursts do not share a
    // plane. Only the petals are returned; the gold is reached through the hierarchy.
    GameObject& ring = Child(runtime, o, "Gold", {0.0f, 0.0f, -0.05f});
    // Faster but shorter-lived than the petals: without gravity it travels 5.0 × 0.7 = 3.5 units
    // against their 3.2.
    ParticleEffect& gold = Burst(ring, 24, 0.7f, 5.0f, 180.0f);
    gold.playOnAwake = false;
    gold.startSize = 0.18f;
    gold.endSize = 0.2f;
    gold.startColor = Hex(0xFFE58A);
    gold.endColor = Faded(Hex(0xFFC93C));
    return petals;
}

ParticleEffect& MakeFailPuff(engine::Runtime& runtime, GameObject& parent, Vector3 at) {
    GameObject& o = Child(runtime, parent, "FailPuff", at);
    ParticleEffect& puff = Burst(o, 14, 0.75f, 1.6f, 65.0f);
    puff.playOnAwake = false;
    puff.startSize = 0.45f;
    puff.endSize = 3.0f;
    puff.gravityModifier = -0.08f;
    puff.startColor = Hex(0xB9A9B6, 0.75f);
    // The end colour changes hue as well as alpha, so the grey puff reddens while it fades.
    puff.endColor = Faded(Hex(0xF2545B));
    return puff;
}

std::vector<ParticleEffect*> MakeShower(engine::Runtime& runtime, GameObject& parent, Vector3 rose,
                                        Vector3 head) {
    // Rain falls from the rose: the emitter's up axis turned to point down and a little left.
    GameObject& spout = Child(runtime, parent, "ShowerRain", rose);
    // Turning up, (0, 1), by 172 degrees gives about (-0.14, -0.99), 8 degrees off straight down.
    spout.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 172.0f});
    auto& rain = spout.AddComponent<ParticleEffect>();
    rain.playOnAwake = false;
    rain.looping = true;
    // At 80 a second living 0.8 seconds, about 64 drops are alive at once, half the cap. Raising
    // the rate or lifetime must keep that product below it.
    rain.maxParticles = 128;
    rain.durationSeconds = 1.0f;
    rain.rateOverTime = 80.0f;
    rain.startLifetimeSeconds = 0.8f;
    rain.startSpeed = 3.0f;
    rain.spreadDegrees = 16.0f;
    rain.gravityModifier = 0.35f;
    rain.startSize = 0.17f;
    rain.endSize = 0.9f;
    rain.startColor = Hex(0x3DA5F5);
    rain.endColor = Hex(0x1C6FD1, 0.15f);

    GameObject& mistObject = Child(runtime, parent, "ShowerMist", head);
    auto& mist = mistObject.AddComponent<ParticleEffect>();
    mist.playOnAwake = false;
    mist.looping = true;
    // The same sum gives 14 × 1.1, about 15 droplets alive at once.
    mist.maxParticles = 40;
    mist.durationSeconds = 1.0f;
    mist.rateOverTime = 14.0f;
    mist.startLifetimeSeconds = 1.1f;
    mist.startSpeed = 1.2f;
    mist.spreadDegrees = 180.0f;
    mist.gravityModifier = 0.05f;
    mist.startSize = 0.2f;
    mist.endSize = 0.4f;
    mist.startColor = Hex(0xCDEBFF, 0.85f);
    mist.endColor = Hex(0x3DA5F5, 0.0f);
    // Rain comes first and mist second; they are separate objects.
    return {&rain, &mist};
}

std::vector<ParticleEffect*> MakeNiceCombo(engine::Runtime& runtime, GameObject& parent,
                                           Vector3 head) {
    std::vector<ParticleEffect*> effects;
    struct Look {
        const char* name;
        Color start, end;
    };
    static constexpr std::array<Look, 2> kLooks = {{
        {"ComboStars", Hex(0xFFE58A), Hex(0xF29D12, 0.0f)},
        {"ComboLeaves", Hex(0x8BD97B), Hex(0x3FAE5A, 0.0f)},
    }};
    for (const Look& look : kLooks) {
        // Both flourishes start from the same point just above the head and differ only in name
        // and colours.
        GameObject& o = Child(runtime, parent, look.name, head + Vector3{0.0f, 0.3f, -0.1f});
        ParticleEffect& e = Burst(o, 30, 1.1f, 5.5f, 40.0f);
        e.playOnAwake = false;
        e.startSize = 0.26f;
        e.endSize = 0.5f;
        e.gravityModifier = 0.7f;
        e.startColor = look.start;
        e.endColor = look.end;
        effects.push_back(&e);
    }
    return effects;
}

std::vector<engine::Material> MakeSkies() {
    struct Sky {
        const char* name;
        Color top, horizon;
        float stars, exposure;
    };
    static constexpr std::array<Sky, 4> kSkies = {{
        {"day", Hex(0x5FB7F5), Hex(0xBDE6FF), 0.0f, 1.0f},
        {"dusk", Hex(0x6B5BD6), Hex(0xFFB38A), 0.0f, 0.85f},
        {"night", Hex(0x0E1B4D), Hex(0x2B3C8F), 1.0f, 0.55f},
        {"dawn", Hex(0xF6A6C1), Hex(0xFFE3B0), 0.0f, 0.9f},
    }};
    std::vector<engine::Material> skies;
    for (const Sky& sky : kSkies) {
        // The reference is good only until the next emplace_back, which may move the materials, so
        // it is used within this pass alone.
        engine::Material& m = skies.emplace_back(std::string("Sky_") + sky.name);
        m.shaderName = "Sprout/GradientSky";
        m.SetColor("_TopColor", sky.top);
        m.SetColor("_HorizonColor", sky.horizon);
        m.SetFloat("_Exposure", sky.exposure);
        m.SetFloat(presentation::BlendeableSkyboxs::kEnableStars, sky.stars);
        for (const char* slot : presentation::BlendeableSkyboxs::kTextureSlots) {
            // The picture name joins the sky's name and the slot's, so dusk's names all begin with
            // "sky_dusk".
            m.SetTexture(slot, std::string("sky_") + sky.name + slot);
        }
    }
    return skies;
}

// These names must match the ones MakeSkies sets. The star switch and the textures are not listed
// here.
presentation::SkyboxBlendProperties MakeSkyBlendProperties() {
    return {{"_TopColor", "_HorizonColor"}, {"_Exposure"}};
}

}  // namespace boot
