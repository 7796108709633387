/*
 * Puts a plant through a level without playing notes: the tests raise the hit area's signals
 * themselves and then look at the plant's growing, dancing and effect controllers. The constructor
 * only builds and wires the objects, so a test calls Start for the first frame, then StartLevel to
 * join plant and score to the hit area, and DestroyLevel to part them again. Time passes only
 * through Frame and Frames, which tick the one runtime holding the objects.
 */
#pragma once

// The plant as the game builds it, with its shipped clips, beside the smallest judging scene:
// a camera, a notes controller to relay hits, a hit area and one note to report.

#include <memory>

#include "boot/AnimatorControllerLoader.h"
#include "boot/prefabs/PlantPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/SongNote.h"
#include "platform/PosixFileSystem.h"
#include "presentation/fx/PlantVFXController.h"
#include "presentation/plant/PlantController.h"
#include "presentation/plant/PlantDancingAnimationController.h"
#include "presentation/plant/PlantGrowAnimationController.h"

namespace plant_test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Loaded on the first call and kept for the whole run, so the scenes share one read of the clip
// files. The plant is built with the address of this object, which is why it is static and not a
// local of the scene.
inline const boot::AnimatorControllers& ShippedControllers() {
    static const boot::AnimatorControllers controllers = [] {
        platform::PosixFileSystem files;
        return boot::AnimatorControllerLoader(files).Load(SPROUT_TEST_ANIM_DIR);
    }();
    return controllers;
}

struct PlantScene {
    engine::Runtime runtime;
    gameplay::NotesController* notes = nullptr;
    gameplay::HitArea* hitArea = nullptr;
    gameplay::SongNote* note = nullptr;
    presentation::PlantController* plant = nullptr;
    gameplay::ScoreController score;

    PlantScene() {
        runtime.GetScreen().SetSize(1080, 1920);
        runtime.BeginConstruction();
        engine::GameObject& cam = runtime.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<engine::Camera>();
        notes = &runtime.CreateObject("Notes").AddComponent<gameplay::NotesController>();
        hitArea = &runtime.CreateObject("HitArea").AddComponent<gameplay::HitArea>();
        note = &runtime.CreateObject("Note").AddComponent<gameplay::SunNote>();
        note->_id = 0;
        plant = &boot::BuildPlant(runtime, &ShippedControllers());
        runtime.EndConstruction();
        hitArea->Initialize(gameplay::HitAreaInfo({0, -3, 0}, {10, 1, 1}), *notes);
    }

    // The scene's first frame: the menu plant.
    void Start() { Frame(); }
    // The plant is handed the score before the score itself is initialised, and both take the same
    // hit area.
    void StartLevel() {
        plant->Initialize(*hitArea, score);
        score.Initialize(*hitArea, 0.0f);
    }
    void DestroyLevel() {
        plant->HandleLevelDestroy(*hitArea);
        score.HandleLevelDestroy(*hitArea);
    }
    // Skips the judging: the signal goes out with a ready-made result, so the note needs no
    // position or timing.
    void Hit() { hitArea->OnNoteHit.Raise(gameplay::HitInfo(note, 10.0f, 1.0f)); }
    void Miss() { hitArea->OnNoteMissed.Raise(*note); }
    void FailedHit() { hitArea->OnNoteFailedHit.Raise(*note); }
    void Frame(float dt = kFrame) { runtime.Tick(dt); }
    // The added half rounds to the nearest frame count. For 0.5 s the quotient is about 30, and
    // without the half a result of 29.9999 would be cut to 29 frames.
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            Frame();
        }
    }

    presentation::PlantGrowAnimationController& Grow() { return *plant->_growingController; }
    presentation::PlantDancingAnimationController& Dance() { return *plant->_dancingController; }
    presentation::PlantVFXController& Vfx() {
        return *plant->GetComponent<presentation::PlantVFXController>();
    }
    [[nodiscard]] float GrowSpeed() const {
        return plant->_growingController->_animator->GetFloat("Speed");
    }
    [[nodiscard]] float GrowTime() const {
        return plant->_growingController->_animator->NormalizedTime();
    }
    // As the growth clip's last event does.
    void FinishGrowing() { Grow().OnGrowFinished(); }
};

}  // namespace plant_test
