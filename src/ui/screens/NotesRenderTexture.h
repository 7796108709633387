#pragma once

#include "engine/scene/Component.h"

namespace engine {
class RawImage;
class RenderTexture;
}  // namespace engine

namespace ui {

// The screen image that shows what the notes camera drew.
class NotesRenderTexture : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(NotesRenderTexture)
    using Component::Component;

    void AssignRenderTexture(engine::RenderTexture* texture);

    engine::RawImage* _image = nullptr;
};

}  // namespace ui
