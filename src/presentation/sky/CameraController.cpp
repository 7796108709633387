/*
 * Looks up the sky changer in Awake and starts its repeating changes in Start; if none is found,
 * nothing is started.
 */
#include "presentation/sky/CameraController.h"

#include "engine/scene/GameObject.h"
#include "presentation/sky/BlendeableSkyboxs.h"

namespace presentation {

void CameraController::Awake() {
    _blendSkybox = GetGameObject().GetComponentInChildren<BlendeableSkyboxs>(true);
}

void CameraController::Start() {
    if (_blendSkybox != nullptr) {
        _blendSkybox->StartInfiniteBlendSkybox();
    }
}

}  // namespace presentation
