#pragma once

// The smallest scene a tap is judged in: a portrait camera, a hit area whose band is 2 units
// high around y = 0 (D = 1), a bare notes controller to relay hits, and notes to drop through.

#include <memory>

#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/SongNote.h"

namespace judging_test {

inline constexpr float kBandHeight = 2.0f;
inline constexpr float kNoteHeight = 0.5f;

struct JudgingScene {
    engine::Runtime runtime;
    engine::Camera* camera = nullptr;
    gameplay::NotesController* notes = nullptr;
    gameplay::HitArea* hitArea = nullptr;

    JudgingScene() {
        runtime.GetScreen().SetSize(1080, 1920);
        engine::GameObject& cam = runtime.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<engine::Camera>();
        notes = &runtime.CreateObject("Notes").AddComponent<gameplay::NotesController>();
        hitArea = &runtime.CreateObject("HitArea").AddComponent<gameplay::HitArea>();
    }

    void Initialize(engine::Vector2 minMax = {0.1f, 1.0f}, float bandY = 0.0f) {
        hitArea->_minMaxScorePerHit = minMax;
        hitArea->Initialize(gameplay::HitAreaInfo({0, bandY, 0}, {10, kBandHeight, 1}), *notes);
    }

    // A note object at (x, y) with a collider, a body and the note component; falling when
    // given a speed.
    gameplay::SongNote& Note(float x, float y, float speed = 0.0f) {
        runtime.BeginConstruction();
        engine::GameObject& o = runtime.CreateObject("Note");
        o.GetTransform().SetPosition({x, y, 0});
        o.AddComponent<engine::BoxCollider>().size = {0.8f, kNoteHeight, 0.8f};
        o.AddComponent<engine::Rigidbody>();
        auto& note = o.AddComponent<gameplay::SunNote>();
        runtime.EndConstruction();
        if (speed != 0.0f) {
            note.Initialize(0, speed);
        }
        return note;
    }

    void Frame(float dt = 1.0f / 60.0f) { runtime.Tick(dt); }
};

}  // namespace judging_test
