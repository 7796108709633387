#pragma once

// One level of the notes machinery as the gameplay scene wires it: the notes controller's object
// (onset detector, spawn rails with their spawn zone, note templates in rail order), a hit area
// below the middle of the screen and a looping playable song.

#include <vector>

#include "NotesScene.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/SpawnRailController.h"

namespace notes_test {

inline constexpr float kHitAreaY = -3.0f;
inline constexpr float kBandHeight = 1.0f;

class NotesLevel {
public:
    NotesLevel() {
        AddPortraitCamera(runtime);
        auto& zone = controllerObject.AddComponent<engine::BoxCollider>();
        zone.isTrigger = true;
        zone.size = {6.0f, 0.2f, 1.0f};
        detector = &controllerObject.AddComponent<gameplay::NotesDetector>();
        rails = &controllerObject.AddComponent<gameplay::SpawnRailController>();
        controller = &controllerObject.AddComponent<gameplay::NotesController>();
        controller->_notesPrefabs = NotePrefabs();
        hitArea = &runtime.CreateObject("HitArea").AddComponent<gameplay::HitArea>();
    }

    NotesLevel(const NotesLevel&) = delete;
    NotesLevel& operator=(const NotesLevel&) = delete;

    // The level initializer's calls for the notes: song, hit area, then the notes controller.
    gameplay::PlayableSong& SetUp(float clipSeconds, std::vector<float> onsets,
                                  float speed = 1.0f) {
        song = &MakeSong(runtime, clipSeconds, std::move(onsets), speed);
        hitArea->Initialize(gameplay::HitAreaInfo({0, kHitAreaY, 0}, {6, kBandHeight, 1}),
                            *controller);
        controller->Initialize(*hitArea, 2.0f / speed, *song);
        spawner = controller->_notesSpawner.get();
        return *song;
    }

    void TearDown() {
        runtime.Destroy(song->GetGameObject());
        controller->HandleDestroyLevel();
        runtime.Tick(0.0f);
    }

    void Frames(int count, float dtSeconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) {
            runtime.Tick(dtSeconds);
        }
    }

    // Every note copy that is out, over all pools.
    [[nodiscard]] std::vector<gameplay::SongNote*> NotesOut() const {
        std::vector<gameplay::SongNote*> out;
        for (const gameplay::ObjectPooling& pool : spawner->_notesPools) {
            for (engine::GameObject* copy : pool.Objects()) {
                if (copy->ActiveSelf()) {
                    out.push_back(copy->GetComponent<gameplay::SongNote>());
                }
            }
        }
        return out;
    }

    engine::LogCapture log;  // the rails log every note that leaves the spawn zone
    engine::Runtime runtime;
    engine::GameObject& controllerObject = runtime.CreateObject("NotesController");
    gameplay::NotesDetector* detector = nullptr;
    gameplay::SpawnRailController* rails = nullptr;
    gameplay::NotesController* controller = nullptr;
    gameplay::HitArea* hitArea = nullptr;
    gameplay::PlayableSong* song = nullptr;
    gameplay::NotesSpawner* spawner = nullptr;
};

}  // namespace notes_test
