#include "app/WorldLook.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <array>
#include <functional>

#include "boot/GameplaySceneBuilder.h"
#include "engine/fx/Material.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/view/Camera.h"
#include "engine/view/SpriteRenderer.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"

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

namespace app {

namespace {

// The width of the world the camera shows at this depth, inside its viewport.
float VisibleWidth(const engine::Camera& camera, float depth) {
    const engine::Rect view = camera.PixelRect();
    const engine::Vector3 left = camera.ScreenToWorldPoint({view.x, view.y, depth});
    const engine::Vector3 right = camera.ScreenToWorldPoint({view.xMax(), view.y, depth});
    return right.x - left.x;
}

// Keeps the band's picture on the hit area's judging box as it moves up with the loops, and
// across the view's width when the window is resized; and the rails' pictures on the spawner's
// rails once a level has made them, wherever a new layout puts them.
class WorldViews final : public engine::Component {
public:
    WorldViews(engine::GameObject& owner, engine::GameObject& band,
               std::array<engine::GameObject*, 3> rails, const boot::GameplayScene& scene,
               float depth, float drawnWidth)
        : Component(owner),
          _band(band),
          _rails(rails),
          _camera(*scene.camera),
          _hitArea(scene.hitArea->GetGameObject()),
          _notesController(*scene.notesController),
          _depth(depth),
          _drawnWidth(drawnWidth) {}

    void LateUpdate() override {
        engine::Transform& t = _band.GetTransform();
        // The hit area makes its judging box when a level is set up.
        if (const auto* box = _hitArea.GetComponent<engine::BoxCollider>()) {
            const engine::Bounds b = box->WorldBounds();
            t.SetPosition({0.0f, b.Center().y, b.Center().z});
        }
        const float width = _camera.PixelRect().width;
        if (width != _viewWidth) {
            _viewWidth = width;
            const float scale = VisibleWidth(_camera, _depth) / _drawnWidth;
            t.SetLocalScale({scale, 1.0f, 1.0f});
        }
        const gameplay::NotesSpawner* spawner = _notesController.GetNotesSpawner();
        if (spawner == nullptr) {
            return;
        }
        for (std::size_t rail = 0; rail < _rails.size(); ++rail) {
            const engine::Vector3 spawn =
                spawner->GetSpawnPosForRail(static_cast<std::int32_t>(rail));
            _rails[rail]->GetTransform().SetPosition({spawn.x, 0.0f, spawn.z + 0.1f});
            if (!_rails[rail]->ActiveSelf()) {
                _rails[rail]->SetActive(true);
            }
        }
    }

private:
    engine::GameObject& _band;
    std::array<engine::GameObject*, 3> _rails;
    const engine::Camera& _camera;
    const engine::GameObject& _hitArea;
    const gameplay::NotesController& _notesController;
    float _depth;
    float _drawnWidth;
    float _viewWidth = -1.0f;
};

void WrapTemplate(engine::Prefab& prefab, std::function<void(engine::GameObject&)> dress) {
    auto inner = prefab.build;
    prefab.build = [inner = std::move(inner), dress = std::move(dress)](engine::GameObject& root) {
        if (inner) {
            inner(root);
        }
        dress(root);
    };
}

}  // namespace

void DressGameplayWorld(boot::GameplayScene& scene, const boot::GameplaySceneSettings& settings) {
    engine::Runtime& runtime = scene.camera->GetRuntime();
    // The templates get their looks before the pools are filled at the first set-up.
    auto& prefabs = scene.notesController->_notesPrefabs;
    for (std::size_t kind = 0; kind < prefabs.size(); ++kind) {
        WrapTemplate(prefabs[kind], [kind, size = settings.noteSize](engine::GameObject& note) {
            DressNote(note, static_cast<int>(kind), {size.x, size.y});
        });
    }
    // The gem pool was filled when the scene was built: its gems are dressed where they are,
    // and the template for any made later.
    const engine::Vector2 gemSize{settings.gemSize.x, settings.gemSize.y};
    if (scene.gemsSpawner->_pool) {
        for (engine::GameObject* gem : scene.gemsSpawner->_pool->Objects()) {
            DressGem(*gem, gemSize);
        }
    }
    WrapTemplate(scene.gemsSpawner->GemPrefab,
                 [gemSize](engine::GameObject& gem) { DressGem(gem, gemSize); });
    if (auto* vfx = scene.gemsSpawner->GetGameObject().GetComponent<gameplay::GemVFXController>();
        vfx != nullptr && vfx->_hitPool) {
        for (engine::GameObject* burst : vfx->_hitPool->Objects()) {
            DressGemBurst(*burst);
        }
    }

    const float depth = settings.cameraDistance;
    const float visibleWidth = VisibleWidth(*scene.camera, depth);
    std::array<engine::GameObject*, 3> rails{};
    for (engine::GameObject*& line : rails) {
        line = &runtime.CreateObject("RailView");
        DressRail(*line, 40.0f);
        line->SetActive(false);  // shown once a level has placed the rails
    }
    engine::GameObject& band = runtime.CreateObject("BandView");
    DressBand(band, {visibleWidth * 0.96f, scene.initialHitAreaInfo._size.y});
    band.GetTransform().SetPosition(scene.initialHitAreaInfo._center);
    band.AddComponent<WorldViews>(band, rails, scene, depth, visibleWidth);
}

}  // namespace app
