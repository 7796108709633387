#pragma once

#include "engine/scene/Component.h"

namespace presentation {

class BlendeableSkyboxs;

// On the camera: starts the endless sky changes when the scene starts.
class CameraController : public engine::Component {
public:
    explicit CameraController(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void Start() override;

    BlendeableSkyboxs* _blendSkybox = nullptr;
};

}  // namespace presentation
