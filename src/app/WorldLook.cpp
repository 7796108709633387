#include "app/WorldLook.h"

#include <algorithm>
#include <cstdint>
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

constexpr engine::Color Hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xffu) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xffu) / 255.0f,
            static_cast<float>(rgb & 0xffu) / 255.0f, 1.0f};
}

// Art names, content/art/<name>.svg.
constexpr const char* kNoteArt[] = {"note_sun", "note_water", "note_nurture"};
constexpr engine::Color kNoteColors[] = {Hex(0xFFC93C), Hex(0x3DA5F5), Hex(0x3FAE5A)};
// The note's picture is a little larger than the narrow way of its hit box, as the rays and
// the leaf's stem reach out.
constexpr float kNoteArtScale = 1.6f;
// The gem's art includes its glow around the stone.
constexpr float kGemArtScale = 1.5f;
constexpr float kRailWidth = 0.14f;

engine::SpriteRenderer& Add(engine::GameObject& o, const char* art, engine::Color color,
                            engine::Vector2 size, std::int32_t order) {
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.spriteName = art;
    s.color = color;
    s.size = size;
    s.sortingOrder = order;
    return s;
}
}  // namespace

engine::Color NoteColor(int kind) {
    return kNoteColors[static_cast<std::size_t>(std::clamp(kind, 0, 2))];
}

void DressNote(engine::GameObject& note, int kind, engine::Vector2 size) {
    // A soft glow in the note's colour over its hit box, the sun, drop or leaf on top. The glow
    // comes first: the hit burst takes its colour.
    const int k = std::clamp(kind, 0, 2);
    Add(note, "note_halo", NoteColor(k).WithAlpha(0.45f), {size.x * 1.1f, size.y * 1.3f},
        kNoteOrder);
    const float side = std::min(size.x, size.y) * kNoteArtScale;
    Add(note, kNoteArt[k], engine::Color::White(), {side, side}, kNoteOrder + 1);
}

void DressGem(engine::GameObject& gem, engine::Vector2 size) {
    Add(gem, "gem", engine::Color::White(), size * kGemArtScale, kGemOrder);
}

void DressBand(engine::GameObject& band, engine::Vector2 size) {
    // A veil with a bright rim and centre line; its ends keep their round shape as it stretches.
    Add(band, "band", engine::Color::White(), size, kBandOrder);
}

void DressRail(engine::GameObject& rail, float length) {
    Add(rail, "rail", engine::Color::White(), {kRailWidth, length}, kRailOrder);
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

}  // namespace app
