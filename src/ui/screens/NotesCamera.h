#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Camera;
class RenderTexture;
}  // namespace engine

namespace ui {

class NotesRenderTexture;

// The camera that draws the notes into a texture the gameplay screen shows, so the notes lie in
// the screen's own layer order (under the HUD) rather than over it. Before its first frame it
// makes its texture the size of the device screen.
class NotesCamera : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(NotesCamera)
    using Component::Component;

    void Awake() override;
    void Start() override;

    // Keeps the target when it is as wide as the screen; otherwise makes one of the screen's
    // size with the same settings and hands it to the camera and the screen image.
    void AdaptRenderTextureToResolution();
    // The scene's first target: owned here from now on, set as the camera's and the image's.
    void SetInitialTexture(std::unique_ptr<engine::RenderTexture> texture);

    NotesRenderTexture* _notesRenderTexture = nullptr;
    engine::Camera* _camera = nullptr;

private:
    std::unique_ptr<engine::RenderTexture> _texture;
};

}  // namespace ui
