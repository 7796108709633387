#pragma once

#include <cstdint>
#include <memory>

#include "boot/AnimatorControllerLoader.h"
#include "boot/prefabs/PlantPrefab.h"
#include "engine/core/Math.h"
#include "engine/scene/Prefab.h"
#include "gameplay/level/HitAreaInfo.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class Runtime;
}  // namespace engine
namespace platform {
class Haptics;
}
namespace presentation {
class BlendeableSkyboxs;
class HapticsController;
class HitAreaVFXController;
class PlantController;
struct SkyboxBlendProperties;
}  // namespace presentation

namespace gameplay {
class GameManager;
class GemsSpawner;
class HitArea;
class NotesController;
class PlayerTapDetector;
class PlayerTapHandler;
class KeyboardTapSource;
struct Song;
}  // namespace gameplay

namespace boot {

// Authored values of the gameplay scene's judging, notes and gems pieces.
struct GameplaySceneSettings {
    // The hit-area marker's rectangle, as fractions of the playfield's letterboxed frame.
    engine::Vector2 hitAreaAnchorMin{0.0f, 0.2f};
    engine::Vector2 hitAreaAnchorMax{1.0f, 0.3f};
    // Edge and centre reward of a hit. Ten steps of accuracy in whole points, small enough that
    // a score multiplied by long combos stays an exact float for well over a thousand hits.
    engine::Vector2 minMaxScorePerHit{1.0f, 10.0f};
    float cameraFieldOfView = 60.0f;  // vertical degrees; the screen is portrait
    float cameraDistance = 10.0f;     // from the plane the notes fall in
    engine::Vector3 noteSize{1.2f, 0.6f, 1.0f};
    engine::Vector3 gemSize{0.8f, 0.8f, 1.0f};
    float spawnZoneHeight = 0.4f;  // notes leave it about a tenth of a second after appearing
    // The notes' layer: the gameplay screen's notes camera draws it under the HUD.
    std::int32_t notesLayer = 8;
    // The plant models' clips (content/anim); without them the plant stands still.
    const AnimatorControllers* animatorControllers = nullptr;
    PlantSettings plant;
    // The device the haptics controller asks; none in the simulator.
    platform::Haptics* haptics = nullptr;
    // One sky change and its cross-fade: slow enough to feel like the day passing.
    float skyBlendSeconds = 15.0f;
};

// The pieces the game manager and the screens talk to; all owned by the scene.
struct GameplayScene {
    engine::Camera* camera = nullptr;
    gameplay::NotesController* notesController = nullptr;
    gameplay::HitArea* hitArea = nullptr;
    gameplay::GemsSpawner* gemsSpawner = nullptr;
    gameplay::PlayerTapDetector* tapDetector = nullptr;
    gameplay::PlayerTapHandler* tapHandler = nullptr;
    gameplay::KeyboardTapSource* keyboardTaps = nullptr;  // D F J and the arrows, on the rails
    presentation::HitAreaVFXController* hitAreaVFX = nullptr;
    presentation::PlantController* plantController = nullptr;
    presentation::HapticsController* haptics = nullptr;
    presentation::BlendeableSkyboxs* sky = nullptr;
    // The scene's sky material, which the sky changes rewrite and the renderer draws.
    std::shared_ptr<engine::Material> skyMaterial;
    std::shared_ptr<presentation::SkyboxBlendProperties> skyBlend;
    // Wired to the pieces above (the plant included) and to the playable-song template; not yet
    // set up (the boot's InitialSetUp does that once the player data is loaded).
    gameplay::GameManager* gameManager = nullptr;
    engine::GameObject* gameManagerObject = nullptr;  // parent of each level's playable song
    // The band under the marker at its first place, converted like every later move.
    gameplay::HitAreaInfo initialHitAreaInfo;
};

// Builds the judging, notes and gems pieces of the gameplay scene into the active scene, as the
// game uses them: main camera, notes controller (detector, rails, spawn zone, spawn reference),
// hit area with its hit bursts, gem spawner with its gem and burst templates, tap detector,
// handler and keyboard tap source, the three note templates (sun, water, nurture) in rail
// order, the plant with its effects, the haptics controller, the sky that the camera keeps
// changing, and the game manager with the playable-song template.
GameplayScene BuildGameplayScene(engine::Runtime& runtime,
                                 const GameplaySceneSettings& settings = {});

// Makes the spawn zone as wide as the world the main camera shows at the spawn row.
void FitSpawnZoneToView(const engine::Camera& camera, gameplay::NotesController& notesController);

// The screen coordinator's part for the plant and the haptics, beside the game manager's steps:
// the haptics follow the level and the dancing plant keeps to the song's beat. Call right after
// the level's set-up (nothing without a level), and the release right before its tear-down.
void AttachLevelFeedback(GameplayScene& scene, const gameplay::Song& song);
void ReleaseLevelFeedback(GameplayScene& scene);

// Templates, exposed for tests that need a single piece.
engine::Prefab MakeNotePrefab(int kind, engine::Vector3 size, std::int32_t layer = 0);
engine::Prefab MakeGemPrefab(engine::Vector3 size);
engine::Prefab MakeGemBurstPrefab();
engine::Prefab MakePlayableSongPrefab();

}  // namespace boot
