/*
 * Maps game events to haptics: hits and gems ask for a medium impact, while failed hits, misses
 * and a lost level ask for a failure. Initialize subscribes and HandleLevelDestroyed unsubscribes
 * with the same objects; between them each handler forwards to a Do method, which does nothing
 * when no device is set.
 */
#include "presentation/haptics/HapticsController.h"

#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "platform/Haptics.h"

namespace presentation {

void HapticsController::Initialize(gameplay::HitArea& hitArea, gameplay::GemsSpawner& gemsSpawner) {
    using Self = HapticsController;
    gemsSpawner.OnGemHit.Subscribe(this, &Self::OnGemHit);
    hitArea.OnNoteHit.Subscribe(this, &Self::NoteHit);
    hitArea.OnNoteFailedHit.Subscribe(this, &Self::OnNoteHitFail);
    hitArea.OnNoteMissed.Subscribe(this, &Self::OnNoteMiss);
    // _gameManager has to be set before this call, as a later one is not picked up; without it the
    // other haptics still work.
    if (_gameManager != nullptr) {
        _gameManager->Subscribe(this, &Self::OnLevelFinished);
    }
}

void HapticsController::HandleLevelDestroyed(gameplay::HitArea& hitArea,
                                             gameplay::GemsSpawner& gemsSpawner) {
    using Self = HapticsController;
    gemsSpawner.OnGemHit.Unsubscribe(this, &Self::OnGemHit);
    hitArea.OnNoteHit.Unsubscribe(this, &Self::NoteHit);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &Self::OnNoteHitFail);
    hitArea.OnNoteMissed.Unsubscribe(this, &Self::OnNoteMiss);
    // Has to be the event subscribed in Initialize, or that one would keep calling this component.
    if (_gameManager != nullptr) {
        _gameManager->Unsubscribe(this, &Self::OnLevelFinished);
    }
}

void HapticsController::OnGemHit(gameplay::Gem& /*gem*/) {
    DoSoftVibration();
}

void HapticsController::NoteHit(const gameplay::HitInfo& /*hitInfo*/) {
    DoSoftVibration();
}

void HapticsController::OnNoteHitFail(gameplay::SongNote& /*note*/) {
    DoFailVibration();
}

void HapticsController::OnNoteMiss(gameplay::SongNote& /*note*/) {
    DoFailVibration();
}

void HapticsController::OnLevelFinished() {
    DoLooseVibration();
}

void HapticsController::DoSoftVibration() {
    if (_haptics != nullptr) {
        _haptics->Play(platform::HapticType::MediumImpact);
    }
}

void HapticsController::DoFailVibration() {
    if (_haptics != nullptr) {
        _haptics->Play(platform::HapticType::Failure);
    }
}

// Feels the same as a missed note, since both play Failure.
void HapticsController::DoLooseVibration() {
    if (_haptics != nullptr) {
        _haptics->Play(platform::HapticType::Failure);
    }
}

}  // namespace presentation
