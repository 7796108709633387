#include "app/WorldLook.h"

#include <algorithm>
#include <iterator>

#include "engine/fx/Material.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/view/SpriteRenderer.h"

namespace app {

namespace {
constexpr std::int32_t kRailOrder = -20;
constexpr std::int32_t kBandOrder = -10;
constexpr std::int32_t kNoteOrder = 0;
constexpr std::int32_t kGemOrder = 5;

engine::SpriteRenderer& Add(engine::GameObject& o, engine::SpriteShape shape, engine::Color color,
                            engine::Vector2 size, std::int32_t order) {
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.shape = shape;
    s.color = color;
    s.size = size;
    s.sortingOrder = order;
    return s;
}

void Rim(engine::SpriteRenderer& s, engine::Color color) {
    s.outlineWidth = 0.08f;
    s.outlineColor = color;
}
}  // namespace

void DressNote(engine::GameObject& note, int kind, engine::Vector2 size) {
    // Sun: a golden star; water: a blue drop; nurture: a green hexagon. A rounded plate
    // underneath keeps every note's hit box visible.
    const float side = std::min(size.x, size.y);
    switch (kind) {
        case 0: {
            Add(note, engine::SpriteShape::RoundedRectangle, {1.0f, 0.78f, 0.25f, 0.35f}, size,
                kNoteOrder);
            Rim(Add(note, engine::SpriteShape::Star, {1.0f, 0.80f, 0.10f, 1.0f},
                    {side * 1.25f, side * 1.25f}, kNoteOrder + 1),
                {0.85f, 0.40f, 0.0f, 1.0f});
            break;
        }
        case 1:
            Add(note, engine::SpriteShape::RoundedRectangle, {0.25f, 0.6f, 1.0f, 0.35f}, size,
                kNoteOrder);
            Rim(Add(note, engine::SpriteShape::Drop, {0.20f, 0.60f, 1.0f, 1.0f},
                    {side * 0.9f, side * 1.2f}, kNoteOrder + 1),
                {0.05f, 0.25f, 0.65f, 1.0f});
            break;
        default:
            Add(note, engine::SpriteShape::RoundedRectangle, {0.35f, 0.85f, 0.35f, 0.35f}, size,
                kNoteOrder);
            Rim(Add(note, engine::SpriteShape::Hexagon, {0.35f, 0.85f, 0.30f, 1.0f},
                    {side * 1.1f, side * 1.1f}, kNoteOrder + 1),
                {0.10f, 0.45f, 0.10f, 1.0f});
            break;
    }
}

void DressGem(engine::GameObject& gem, engine::Vector2 size) {
    auto& s = Add(gem, engine::SpriteShape::Diamond, {0.85f, 0.25f, 0.95f, 1.0f}, size, kGemOrder);
    s.outlineWidth = 0.1f;
    s.outlineColor = {1.0f, 0.85f, 1.0f, 1.0f};
}

void DressBand(engine::GameObject& band, engine::Vector2 size) {
    auto& s = Add(band, engine::SpriteShape::RoundedRectangle, {1.0f, 1.0f, 1.0f, 0.22f}, size,
                  kBandOrder);
    s.outlineWidth = 0.06f;
    s.outlineColor = {1.0f, 1.0f, 1.0f, 0.75f};
    // The centre line: where a note scores most.
    Add(band, engine::SpriteShape::Rectangle, {1.0f, 1.0f, 1.0f, 0.55f}, {size.x * 0.94f, 0.03f},
        kBandOrder + 1);
}

void DressRail(engine::GameObject& rail, float length) {
    Add(rail, engine::SpriteShape::Rectangle, {1.0f, 1.0f, 1.0f, 0.12f}, {0.05f, length},
        kRailOrder);
}

engine::ParticleEffect& DressHitBurst(engine::GameObject& burst, engine::Color color) {
    auto& e = burst.AddComponent<engine::ParticleEffect>();
    e.maxParticles = 40;
    e.playOnAwake = false;
    e.rateOverTime = 0.0f;
    e.startLifetimeSeconds = 0.5f;
    e.startSpeed = 4.0f;
    e.startSize = 0.3f;
    e.endSize = 0.35f;
    e.spreadDegrees = 70.0f;
    e.gravityModifier = 1.0f;
    e.startColor = {std::min(1.0f, color.r + 0.25f), std::min(1.0f, color.g + 0.25f),
                    std::min(1.0f, color.b + 0.25f), 1.0f};
    e.endColor = {color.r, color.g, color.b, 0.0f};
    return e;
}

engine::ParticleEffect& DressGemBurst(engine::GameObject& burst) {
    // Restyles the template's own effect: the pick-up waits for that one to run out.
    auto& e = burst.GetOrAddComponent<engine::ParticleEffect>();
    e.maxParticles = 32;
    e.durationSeconds = 0.5f;
    e.rateOverTime = 0.0f;
    e.bursts = {{0.0f, 24}};
    e.startLifetimeSeconds = 0.5f;
    e.startSpeed = 3.5f;
    e.startSize = 0.4f;
    e.endSize = 0.5f;
    e.spreadDegrees = 180.0f;
    e.startColor = {1.0f, 0.85f, 1.0f, 1.0f};
    e.endColor = {0.75f, 0.25f, 0.95f, 0.0f};
    return e;
}

void PaintSky(engine::Material& sky, std::size_t index) {
    struct Sky {
        engine::Color horizon, top;
        float stars;
    };
    static constexpr Sky kSkies[] = {
        {{0.58f, 0.84f, 0.97f, 1.0f}, {0.18f, 0.42f, 0.80f, 1.0f}, 0.0f},  // day
        {{0.98f, 0.66f, 0.46f, 1.0f}, {0.36f, 0.27f, 0.58f, 1.0f}, 0.0f},  // dusk
        {{0.16f, 0.22f, 0.42f, 1.0f}, {0.03f, 0.04f, 0.13f, 1.0f}, 1.0f},  // night
    };
    const Sky& s = kSkies[index % std::size(kSkies)];
    sky.SetColor("_HorizonColor", s.horizon);
    sky.SetColor("_TopColor", s.top);
    sky.SetFloat("_EnableStars", s.stars);
}

}  // namespace app
