#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace gameplay {
class Gem;
class GemsSpawner;
class HitArea;
class SongNote;
struct HitInfo;
}  // namespace gameplay
namespace platform {
class Haptics;
}

namespace presentation {

// Asks the platform for a short haptic on every hit and gem, a failure haptic on failed hits,
// misses and a lost level. Attached to a level after its controllers; does not check the global
// switch, which the haptics layer holds.
class HapticsController : public engine::Component {
public:
    explicit HapticsController(engine::GameObject& owner) : Component(owner) {}

    void Initialize(gameplay::HitArea& hitArea, gameplay::GemsSpawner& gemsSpawner);
    void HandleLevelDestroyed(gameplay::HitArea& hitArea, gameplay::GemsSpawner& gemsSpawner);

    void OnGemHit(gameplay::Gem& gem);
    void NoteHit(const gameplay::HitInfo& hitInfo);
    void OnNoteHitFail(gameplay::SongNote& note);
    void OnNoteMiss(gameplay::SongNote& note);
    void OnLevelFinished();

    void DoSoftVibration();
    void DoFailVibration();
    void DoLooseVibration();

    // The game manager's OnLevelLost, wired when the scene is built.
    engine::Event<>* _gameManager = nullptr;
    // The device; none in the simulator.
    platform::Haptics* _haptics = nullptr;
};

}  // namespace presentation
