/*
 * Assembles the gameplay scene in code: it creates the objects, adds their components, wires them
 * by pointer and returns those pointers in a GameplayScene. The Make functions return templates
 * whose lambdas dress an object when one is instantiated, so nothing they describe exists at build
 * time. BuildGameplayScene wires everything between BeginConstruction and EndConstruction, then
 * measures the camera's view for the spawn zone and the first hit band. The two feedback functions
 * work on the finished scene once per level, tying the haptics and the plant's dance to that level
 * and letting go again.
 */
#include "boot/GameplaySceneBuilder.h"

#include "boot/prefabs/FeedbackPrefabs.h"

#include "engine/audio/AudioSource.h"
#include "engine/fx/Material.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "engine/view/PortraitViewport.h"
#include "gameplay/gems/ConstantRotator.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/gems/GemVFXController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/HitBandGeometry.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/judging/PlayerTapHandler.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/OnsetTrackPlayer.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "gameplay/notes/SpawnRailController.h"
#include "presentation/fx/HitAreaVFXController.h"
#include "presentation/haptics/HapticsController.h"
#include "presentation/plant/DanceTempo.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/sky/BlendeableSkyboxs.h"
#include "presentation/sky/CameraController.h"

namespace boot {

namespace {

// The note kinds, in the order used for both the note templates and the hit bursts in
// BuildGameplayScene. MakeNotePrefab switches on the same numbers.
constexpr int kSun = 0;
constexpr int kWater = 1;
constexpr int kNurture = 2;

// Shared body of the three note templates, which differ only in their name and in the Kind
// component. Kind goes on last, after the collider and rigidbody.
template <typename Kind>
void DressNote(engine::GameObject& root, engine::Vector3 size, std::int32_t layer) {
    root.layer = layer;
    auto& box = root.AddComponent<engine::BoxCollider>();
    box.size = size;
    root.AddComponent<engine::Rigidbody>();
    root.AddComponent<Kind>();
}

}  // namespace

// The lambdas capture size and layer by value because they run at instantiation, when the caller's
// settings may be gone. Kinds other than 0 and 1 fall to the default, so 2 and an out-of-range 7
// both give a nurture note.
engine::Prefab MakeNotePrefab(int kind, engine::Vector3 size, std::int32_t layer) {
    switch (kind) {
        case kSun:
            return {"SunNote", [size, layer](engine::GameObject& root) {
                        DressNote<gameplay::SunNote>(root, size, layer);
                    }};
        case kWater:
            return {"WaterNote", [size, layer](engine::GameObject& root) {
                        DressNote<gameplay::WaterNote>(root, size, layer);
                    }};
        default:
            return {"NurtureNote", [size, layer](engine::GameObject& root) {
                        DressNote<gameplay::NurtureNote>(root, size, layer);
                    }};
    }
}

// The collider takes the given size, captured by value for the same reason as in the notes.
engine::Prefab MakeGemPrefab(engine::Vector3 size) {
    return {"Gem", [size](engine::GameObject& root) {
                auto& box = root.AddComponent<engine::BoxCollider>();
                box.size = size;
                auto& body = root.AddComponent<engine::Rigidbody>();
                auto& rotator = root.AddComponent<gameplay::ConstantRotator>();
                rotator._speed = 120.0f;
                rotator._axis = {0.3f, 1.0f, 0.2f};
                auto& gem = root.AddComponent<gameplay::Gem>();
                // Points at the body added a few lines up on the same object, so every gem
                // instance moves its own rigidbody and never one shared through the template.
                gem._rb = &body;
            }};
}

engine::Prefab MakeGemBurstPrefab() {
    return {"GemPickUpBurst", [](engine::GameObject& root) {
                // One golden puff: a single burst, no trickle, gone within half a second.
                auto& burst = root.AddComponent<engine::ParticleEffect>();
                burst.maxParticles = 32;
                burst.durationSeconds = 0.1f;
                burst.rateOverTime = 0.0f;
                burst.bursts = {{0.0f, 18}};
                burst.startLifetimeSeconds = 0.45f;
                burst.startSpeed = 4.0f;
                burst.startSize = 0.25f;
                burst.endSize = 0.3f;
                burst.startColor = {1.0f, 0.85f, 0.3f, 1.0f};
                // Alpha goes from 1 to 0 while the size barely grows, so the puff fades out where
                // it is instead of vanishing at full strength.
                burst.endColor = {1.0f, 0.95f, 0.7f, 0.0f};
                burst.spreadDegrees = 180.0f;
                burst.gravityModifier = 0.3f;
            }};
}

engine::Prefab MakePlayableSongPrefab() {
    return {"PlayableSong", [](engine::GameObject& root) {
                // A looping source doesn't stop by itself at the clip's end, so the end of a level
                // can't be read from the audio falling silent.
                root.AddComponent<engine::AudioSource>().SetLoop(true);
                root.AddComponent<gameplay::OnsetTrackPlayer>();
                root.AddComponent<gameplay::PlayableSong>();
            }};
}

// Changes only the collider's width; its height and thickness stay as authored. A notes controller
// without a box collider is left alone. The result holds for the current view only, so a change of
// camera or of the frame's shape needs another call.
void FitSpawnZoneToView(const engine::Camera& camera, gameplay::NotesController& notesController) {
    auto* spawnZone = notesController.GetGameObject().GetComponent<engine::BoxCollider>();
    if (spawnZone == nullptr) {
        return;
    }
    // The zone spans the visible width at the spawn row, so it covers all three rails.
    const engine::Rect view = camera.PixelRect();
    // Along the view axis: the notes controller's object itself moves up to the spawn row.
    const engine::Transform& eye = camera.GetTransform();
    // The projection on the view axis, not the straight distance. With the eye at z = -10 looking
    // along +z and the controller at (0, 6, 0), the depth is 10, while the distance would be about
    // 11.7 and make the zone too wide.
    const float depth =
        engine::Dot(notesController.GetTransform().Position() - eye.Position(), eye.Forward());
    // Both corners share one depth, so the distance between them is the visible width there. With
    // a 60 degree field and depth 10 the view is 2 * 10 * tan(30) = 11.55 units high, and the 9:16
    // frame makes that about 6.5 wide.
    const engine::Vector3 left = camera.ScreenToWorldPoint({view.x, view.yMax(), depth});
    const engine::Vector3 right = camera.ScreenToWorldPoint({view.xMax(), view.yMax(), depth});
    spawnZone->size.x = (right - left).Length();
}

// The raw pointers in the result refer to components owned by the runtime's objects, so they are
// good only while those objects live. The haptics device in the settings is also kept by pointer
// and must outlive the scene's haptics controller.
GameplayScene BuildGameplayScene(engine::Runtime& runtime, const GameplaySceneSettings& settings) {
    GameplayScene scene;
    // Every component below finds its neighbours in Awake, so Awake waits until all exist.
    runtime.BeginConstruction();

    engine::GameObject& cameraObject = runtime.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition({0.0f, 0.0f, -settings.cameraDistance});
    scene.camera = &cameraObject.AddComponent<engine::Camera>();
    scene.camera->fieldOfView = settings.cameraFieldOfView;
    scene.camera->isMain = true;
    // The playfield keeps its 9:16 shape at any window size, letterboxed like the screens.
    cameraObject.AddComponent<engine::PortraitViewport>();
    scene.skyMaterial = std::make_shared<engine::Material>("Skybox");
    scene.sky = &cameraObject.AddComponent<presentation::BlendeableSkyboxs>();
    scene.sky->_SkyboxMats = MakeSkies();
    // The sky holds plain pointers to this material and to the blend properties below, while the
    // returned scene holds the shared pointers. Returning the scene doesn't move what they point
    // to, but dropping the last copy while the sky still runs would leave it with dangling
    // pointers.
    scene.sky->_currentSkyboxMat = scene.skyMaterial.get();
    scene.sky->blendTime = settings.skyBlendSeconds;
    scene.skyBlend =
        std::make_shared<presentation::SkyboxBlendProperties>(MakeSkyBlendProperties());
    scene.sky->_config = scene.skyBlend.get();
    cameraObject.AddComponent<presentation::CameraController>();

    scene.gameManagerObject = &runtime.CreateObject("GameManager");

    engine::GameObject& notesObject = runtime.CreateObject("NotesController");
    notesObject.GetTransform().SetPosition(engine::Vector3::Zero());
    scene.notesController = &notesObject.AddComponent<gameplay::NotesController>();
    scene.notesController->_notesPrefabs = {
        MakeNotePrefab(kSun, settings.noteSize, settings.notesLayer),
        MakeNotePrefab(kWater, settings.noteSize, settings.notesLayer),
        MakeNotePrefab(kNurture, settings.noteSize, settings.notesLayer)};
    notesObject.AddComponent<gameplay::NotesDetector>();
    notesObject.AddComponent<gameplay::SpawnRailController>();
    auto& spawnZone = notesObject.AddComponent<engine::BoxCollider>();
    spawnZone.isTrigger = true;
    // The width of 1 is only a placeholder: FitSpawnZoneToView replaces it after construction,
    // when the view can be measured.
    spawnZone.size = {1.0f, settings.spawnZoneHeight, settings.noteSize.z};

    engine::GameObject& hitAreaObject = runtime.CreateObject("HitArea");
    hitAreaObject.GetTransform().SetPosition(engine::Vector3::Zero());
    scene.hitArea = &hitAreaObject.AddComponent<gameplay::HitArea>();
    scene.hitArea->_minMaxScorePerHit = settings.minMaxScorePerHit;
    // Made right after the hit area: its burst is the first thing a hit sets off.
    scene.hitAreaVFX = &hitAreaObject.AddComponent<presentation::HitAreaVFXController>();
    // Lists the kinds in the same order as _notesPrefabs; a new or moved kind has to be changed in
    // both places.
    scene.hitAreaVFX->NoteHitVFXPrefabs = {MakeNoteHitBurstPrefab(kSun),
                                           MakeNoteHitBurstPrefab(kWater),
                                           MakeNoteHitBurstPrefab(kNurture)};

    engine::GameObject& gemsObject = runtime.CreateObject("GemsSpawner");
    scene.gemsSpawner = &gemsObject.AddComponent<gameplay::GemsSpawner>();
    scene.gemsSpawner->GemPrefab = MakeGemPrefab(settings.gemSize);
    gemsObject.AddComponent<gameplay::GemVFXController>()._hitVFX = MakeGemBurstPrefab();

    engine::GameObject& tapObject = runtime.CreateObject("PlayerTap");
    scene.tapDetector = &tapObject.AddComponent<gameplay::PlayerTapDetector>();
    scene.tapHandler = &tapObject.AddComponent<gameplay::PlayerTapHandler>();
    scene.keyboardTaps = &tapObject.AddComponent<gameplay::KeyboardTapSource>();
    // The keyboard source needs the notes controller as well as the hit area, while the detector
    // is given the hit area alone.
    scene.keyboardTaps->_notesController = scene.notesController;
    scene.keyboardTaps->_hitArea = scene.hitArea;
    scene.tapDetector->_hitArea = scene.hitArea;

    scene.plantController = &BuildPlant(runtime, settings.animatorControllers, settings.plant);

    scene.haptics =
        &runtime.CreateObject("Haptics").AddComponent<presentation::HapticsController>();
    scene.haptics->_haptics = settings.haptics;

    // Its object was created early, but the component comes last, when every piece it is wired to
    // already exists.
    scene.gameManager = &scene.gameManagerObject->AddComponent<gameplay::GameManager>();
    scene.gameManager->PlayableSongPrefab = MakePlayableSongPrefab();
    scene.gameManager->_notesController = scene.notesController;
    scene.gameManager->_hitArea = scene.hitArea;
    scene.gameManager->_gemsSpawner = scene.gemsSpawner;
    scene.gameManager->_plantController = scene.plantController;
    // A lost level buzzes whoever drives the levels.
    scene.haptics->_gameManager = &scene.gameManager->OnLevelLost;

    // Awake is free to run from here, so any pointer a component reads in Awake must be set above
    // this line.
    runtime.EndConstruction();

    FitSpawnZoneToView(*scene.camera, *scene.notesController);
    const engine::Rect view = scene.camera->PixelRect();
    // With the default anchors (0, 0.2) and (1, 0.3) the marker's middle is at half the frame's
    // width and a quarter of its height.
    const engine::Vector2 markerPos =
        gameplay::AnchoredRectCenter(view, settings.hitAreaAnchorMin, settings.hitAreaAnchorMax);
    scene.initialHitAreaInfo =
        gameplay::GetHitAreaInfo(*scene.camera, view, settings.hitAreaAnchorMin,
                                 settings.hitAreaAnchorMax, markerPos,
                                 hitAreaObject.GetTransform().Position())
            .info;
    return scene;
}

namespace {

// Gives null when the plant, its dancing controller or the tempo component is absent. Callers then
// skip the beat and still handle the haptics.
presentation::DanceTempo* PlantTempo(const GameplayScene& scene) {
    if (scene.plantController == nullptr || scene.plantController->_dancingController == nullptr) {
        return nullptr;
    }
    return scene.plantController->_dancingController->GetComponent<presentation::DanceTempo>();
}

}  // namespace

// The haptics call dereferences the hit area and gem spawner unchecked, so the scene must come
// from BuildGameplayScene or have both filled in.
void AttachLevelFeedback(GameplayScene& scene, const gameplay::Song& song) {
    if (scene.gameManager == nullptr || !scene.gameManager->HasLevel()) {
        return;
    }
    if (presentation::DanceTempo* tempo = PlantTempo(scene)) {
        const gameplay::PlayableSong* playable =
            scene.gameManager->GetGameplayControllers()->_playableSong;
        if (song._rythmData != nullptr && playable != nullptr && playable->_source != nullptr) {
            // The tempo is handed the song's rhythm data and the level's own audio source, both of
            // which must stay alive until Forget is called.
            tempo->Follow(*song._rythmData, *playable->_source);
        } else {
            // Without rhythm data or a source, clearing the tempo keeps the plant from following
            // the beat of an earlier level.
            tempo->Forget();
        }
    }
    if (scene.haptics != nullptr) {
        scene.haptics->Initialize(*scene.hitArea, *scene.gemsSpawner);
    }
}

// Undoes AttachLevelFeedback. It doesn't ask whether a level exists, but it does need the hit area
// and gem spawner to be alive.
void ReleaseLevelFeedback(GameplayScene& scene) {
    if (scene.haptics != nullptr) {
        scene.haptics->HandleLevelDestroyed(*scene.hitArea, *scene.gemsSpawner);
    }
    // The beat it kept belongs to the level's song, which goes with the level.
    if (presentation::DanceTempo* tempo = PlantTempo(scene)) {
        tempo->Forget();
    }
}

}  // namespace boot
