/*
 * Turns its object a little each frame while active, and restores the rotation read at
 * construction when deactivated.
 */
#include "ui/menu/SongPreviewIcon.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/Transform.h"

namespace ui {

SongPreviewIcon::SongPreviewIcon(engine::GameObject& owner)
    : Component(owner), _initialRotation(GetTransform().EulerAngles()) {}

void SongPreviewIcon::Update() {
    if (_active) {
        DoRotation(_speed);
    }
}

void SongPreviewIcon::DoRotation(float speed) {
    // Scaled by frame time, so the speed does not depend on the frame rate: 180 degrees per second
    // over 0.02 s gives -3.6.
    const float degrees = -(speed * GetRuntime().GetTime().DeltaTime());
    engine::Transform& t = GetTransform();
    t.SetRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::Forward()) *
                  t.Rotation());
}

void SongPreviewIcon::Activate() {
    _active = true;
}

void SongPreviewIcon::Deactivate() {
    _active = false;
    GetTransform().SetRotation(engine::Quaternion::Euler(_initialRotation));
}

}  // namespace ui
