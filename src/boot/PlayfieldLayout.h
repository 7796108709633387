#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}
namespace gameplay {
class GameManager;
class HitArea;
class NotesController;
}  // namespace gameplay
namespace ui {
class HitAreaUI;
}

namespace boot {

struct GameplayScene;

// Lays the playfield out again whenever the main camera's view changes (a window resized, a new
// safe area): the spawn zone's width, the spawn row and the rails, with the notes in flight
// moved along, and, while a level is set up, the band under the hit-area marker, handed to the
// game manager as the marker's moves are, so the level plays on where it was. A slide of the
// marker under way hands over its own band when it ends. Looks after the screens have fitted
// their frames, and costs a comparison on every other frame.
class PlayfieldLayout : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(PlayfieldLayout)
    PlayfieldLayout(engine::GameObject& owner, const GameplayScene& scene, ui::HitAreaUI& marker);

    void Awake() override;
    void LateUpdate() override;

    // Fits everything to the view now.
    void LayOut();
    // Lay-outs since the scene was built, for tests and the simulator.
    [[nodiscard]] std::int32_t LayOuts() const { return _layOuts; }

private:
    engine::Camera* _camera;
    gameplay::NotesController* _notesController;
    gameplay::HitArea* _hitArea;
    gameplay::GameManager* _gameManager;
    ui::HitAreaUI& _marker;
    engine::Rect _view{};
    std::int32_t _layOuts = 0;
};

}  // namespace boot
