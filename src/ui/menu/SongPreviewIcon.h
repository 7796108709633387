#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace ui {

// The small icon on a song entry that spins while the entry's excerpt plays and snaps back to
// the angle it was made at when it stops. The entry and the song chooser switch it.
class SongPreviewIcon : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongPreviewIcon)

    explicit SongPreviewIcon(engine::GameObject& owner);

    void Update() override;

    void Activate();
    void Deactivate();
    [[nodiscard]] bool IsActive() const { return _active; }

    float _speed = 180.0f;  // degrees per second; the entry's layout sets its own
    engine::Vector3 _initialRotation{};
    bool _active = false;

private:
    // One frame's turn, clockwise on screen, about the world's forward axis.
    void DoRotation(float speed);
};

}  // namespace ui
