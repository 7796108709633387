/*
 * Builders shared by the notes tests, each adding its part to a runtime the caller provides.
 * Prefabs are descriptions whose callback furnishes the root object of a copy, while the camera
 * and song helpers create their objects at once. The song comes back initialized but not started,
 * so a test can connect its listeners before calling StartGame.
 */
#pragma once

// The smallest scene the notes machinery plays in: a portrait camera looking at the playfield,
// note templates (one kind per rail, collider and body each) and a looping playable song.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/view/Camera.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/notes/OnsetTrackPlayer.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"

namespace notes_test {

// The camera stands this far in front of the plane z = 0, and the spawner tests work out the
// visible height there from it.
inline constexpr float kCameraDistance = 10.0f;

template <typename Kind>
engine::Prefab NotePrefab(const std::string& name) {
    return engine::Prefab{name, [](engine::GameObject& root) {
                              root.AddComponent<engine::BoxCollider>().size = {0.6f, 0.6f, 0.6f};
                              root.AddComponent<engine::Rigidbody>();
                              root.AddComponent<Kind>();
                          }};
}

// The order is the contract: a template's index is its rail and its pool, so NurtureNote must stay
// at 2 for the tutorial note.
inline std::vector<engine::Prefab> NotePrefabs() {
    return {NotePrefab<gameplay::SunNote>("Sun"), NotePrefab<gameplay::WaterNote>("Water"),
            NotePrefab<gameplay::NurtureNote>("Nurture")};
}

inline engine::Prefab PlayableSongPrefab() {
    return engine::Prefab{"PlayableSong", [](engine::GameObject& root) {
                              root.AddComponent<engine::AudioSource>().SetLoop(true);
                              root.AddComponent<gameplay::OnsetTrackPlayer>();
                              root.AddComponent<gameplay::PlayableSong>();
                          }};
}

inline engine::Camera& AddPortraitCamera(engine::Runtime& runtime) {
    // The width at the playfield, and with it the rail spacing, follows from this 1080 to 1920
    // ratio.
    runtime.GetScreen().SetSize(1080, 1920);
    engine::GameObject& o = runtime.CreateObject("Main Camera");
    o.GetTransform().SetPosition({0, 0, -kCameraDistance});
    return o.AddComponent<engine::Camera>();
}

// Times pass through unsorted and unfiltered, so tests can hand in duplicates or onsets past the
// clip's end. The other two onset values are the same for each entry.
inline std::shared_ptr<const gameplay::OnsetTrack> Track(std::vector<float> times) {
    std::vector<gameplay::Onset> onsets;
    for (float t : times) {
        onsets.push_back(gameplay::Onset{t, 0.1f, 1.0f});
    }
    return std::make_shared<const gameplay::OnsetTrack>(std::move(onsets));
}

// The runtime owns the song; the reference is good only until its object is destroyed, as
// NotesLevel::TearDown does. The speed becomes the song's starting pitch.
inline gameplay::PlayableSong& MakeSong(engine::Runtime& runtime, float clipSeconds,
                                        std::vector<float> onsets, float speed = 1.0f) {
    engine::GameObject& o = runtime.Instantiate(PlayableSongPrefab());
    auto& song = *o.GetComponent<gameplay::PlayableSong>();
    song.Initialize(std::make_shared<engine::AudioClip>("clip", clipSeconds), Track(onsets),
                    gameplay::Difficult{"Normal", 1, speed});
    return song;
}

}  // namespace notes_test
