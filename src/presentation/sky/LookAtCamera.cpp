#include "presentation/sky/LookAtCamera.h"

#include "engine/loop/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/view/Camera.h"

namespace presentation {

void LookAtCamera::Update() {
    if (const engine::Camera* camera = GetRuntime().MainCamera()) {
        // The camera's own rotation: the same forward, and upright on the screen as well.
        GetTransform().SetRotation(camera->GetTransform().Rotation());
    }
}

}  // namespace presentation
