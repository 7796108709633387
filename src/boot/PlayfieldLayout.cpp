/*
 * Compares the camera's pixel rectangle with the last one seen and refits the playfield when they
 * differ. LayOut works from the spawn zone to the spawner and then to the band, stopping early
 * where a piece is absent.
 */
#include "boot/PlayfieldLayout.h"

#include "boot/GameplaySceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/view/Camera.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesSpawner.h"
#include "ui/screens/HitAreaUI.h"

namespace boot {

PlayfieldLayout::PlayfieldLayout(engine::GameObject& owner, const GameplayScene& scene,
                                 ui::HitAreaUI& marker)
    : Component(owner),
      _camera(scene.camera),
      _notesController(scene.notesController),
      _hitArea(scene.hitArea),
      _gameManager(scene.gameManager),
      _marker(marker) {}

void PlayfieldLayout::Awake() {
    if (_camera != nullptr) {
        // Records the starting view, so the first LateUpdate does not take it for a change.
        _view = _camera->PixelRect();
    }
}

void PlayfieldLayout::LateUpdate() {
    if (_camera != nullptr && _camera->PixelRect() != _view) {
        LayOut();
    }
}

void PlayfieldLayout::LayOut() {
    if (_camera == nullptr) {
        return;
    }
    // Stored ahead of the early returns; otherwise a scene without a notes controller would lay
    // out again every frame.
    _view = _camera->PixelRect();
    ++_layOuts;
    engine::Log::InfoFormat("Playfield laid out again for a view of %.0fx%.0f pixels",
                            static_cast<double>(_view.width), static_cast<double>(_view.height));
    if (_notesController == nullptr) {
        return;
    }
    FitSpawnZoneToView(*_camera, *_notesController);
    if (gameplay::NotesSpawner* spawner = _notesController->GetNotesSpawner()) {
        spawner->FitToView(_notesController->GetGameObject());
    }
    gameplay::GameManager* manager = _gameManager;
    // Without a level there is nothing to receive a band.
    if (manager == nullptr || !manager->HasLevel() || _hitArea == nullptr || _marker.Moving()) {
        return;
    }
    manager->SetNewHitArea(_marker.GetHitAreaInfo(_hitArea->GetTransform()));
}

}  // namespace boot
