/*
 * Hands a render texture to the raw image, and does nothing while none is set.
 */
#include "ui/screens/NotesRenderTexture.h"

#include "engine/ui/RawImage.h"

namespace ui {

void NotesRenderTexture::AssignRenderTexture(engine::RenderTexture* texture) {
    if (_image != nullptr) {
        _image->texture = texture;
    }
}

}  // namespace ui
