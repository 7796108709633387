/*
 * Keeps a camera and the image that shows its picture on the same render texture, and owns that
 * texture. SetInitialTexture takes over a first one; Start then compares the camera's target with
 * the screen and replaces it when the widths differ.
 */
#include "ui/screens/NotesCamera.h"

#include "engine/loop/Runtime.h"
#include "engine/view/Camera.h"
#include "engine/view/RenderTexture.h"
#include "ui/screens/NotesRenderTexture.h"

namespace ui {

void NotesCamera::Awake() {
    if (_camera == nullptr) {
        _camera = GetComponent<engine::Camera>();
    }
}

void NotesCamera::Start() {
    AdaptRenderTextureToResolution();
}

void NotesCamera::SetInitialTexture(std::unique_ptr<engine::RenderTexture> texture) {
    _texture = std::move(texture);
    // Looked up here too, so the call also works before Awake.
    if (_camera == nullptr) {
        _camera = GetComponent<engine::Camera>();
    }
    if (_camera != nullptr) {
        _camera->targetTexture = _texture.get();
    }
    if (_notesRenderTexture != nullptr) {
        _notesRenderTexture->AssignRenderTexture(_texture.get());
    }
}

void NotesCamera::AdaptRenderTextureToResolution() {
    if (_camera == nullptr) {
        return;
    }
    const engine::Screen& screen = GetRuntime().GetScreen();
    const engine::RenderTexture* current = _camera->targetTexture;
    // Only the width decides: a target of 1080 by 1920 is kept on a screen of 1080 by 2400. A
    // camera with no target gets a new one.
    if (current != nullptr && current->Width() == screen.Width()) {
        return;
    }
    auto texture = std::make_unique<engine::RenderTexture>(
        screen.Width(), screen.Height(), current != nullptr ? current->name : "Notes");
    // Name and flag are read from the old target, so this has to happen before _texture is
    // replaced below, which may destroy it.
    texture->followsScreen = current != nullptr && current->followsScreen;
    _camera->targetTexture = texture.get();
    if (_notesRenderTexture != nullptr) {
        _notesRenderTexture->AssignRenderTexture(texture.get());
    }
    // A target the scene handed over is released only once nothing points at it.
    _texture = std::move(texture);
}

}  // namespace ui
