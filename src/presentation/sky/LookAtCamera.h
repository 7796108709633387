#pragma once

#include "engine/scene/Component.h"

namespace presentation {

// A billboard: keeps its object facing the way the main camera looks.
class LookAtCamera : public engine::Component {
public:
    explicit LookAtCamera(engine::GameObject& owner) : Component(owner) {}

    void Update() override;
};

}  // namespace presentation
