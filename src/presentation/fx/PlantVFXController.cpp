/*
 * Starts and stops the plant's particle effects in answer to events from its animation, the hit
 * area and the combo count. Initialize makes the subscriptions and DeSubscribe undoes them; in
 * between, the handlers pick effects and pass them to ActiveVFX. Good hits and combo steps start
 * the rewarding effects, while a failure, a miss, a shower or crying stops them.
 */
#include "presentation/fx/PlantVFXController.h"

#include <cmath>

#include "engine/fx/ParticleEffect.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "presentation/plant/PlantAnimationController.h"
#include "presentation/plant/PlantDancingAnimationController.h"

namespace presentation {

namespace {
constexpr float kComboStep = 10.0f;
// Matters for a combo of 0, which is a multiple of kComboStep too and would otherwise set off a
// flourish.
constexpr float kFirstRewardedCombo = 5.0f;
}  // namespace

void PlantVFXController::Initialize(PlantAnimationController& animationController,
                                    gameplay::HitArea& hitArea,
                                    gameplay::ScoreController& scoreController) {
    using Self = PlantVFXController;
    _animationController = &animationController;
    animationController.OnGrowFinished.Subscribe(this, &Self::GrowFinished);
    // A plant may have no dancing controller; the other effects still work without the shower and
    // crying events.
    if (PlantDancingAnimationController* dancing = animationController.DancingController()) {
        dancing->OnShowerAnimStarted.Subscribe(this, &Self::ShowerStarted);
        dancing->OnShowerAnimFinished.Subscribe(this, &Self::ShowerFinished);
        dancing->OnCryingStarted.Subscribe(this, &Self::StopEverything);
    }
    hitArea.OnNoteHit.Subscribe(this, &Self::HandleNoteHit);
    hitArea.OnNoteFailedHit.Subscribe(this, &Self::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Subscribe(this, &Self::HandleNoteMissed);
    _scoreController = &scoreController;
    // The lambda captures this, so it mustn't run after the component is gone; DeSubscribe ends it
    // by releasing the observation.
    _comboObservation =
        scoreController._combo.Subscribe([this](const float& combo) { ComoUpdate(combo); });
}

// Mirrors Initialize and needs the same hit area. It reaches the dancing controller through the
// stored animation controller, so both must still be alive here.
void PlantVFXController::DeSubscribe(gameplay::HitArea& hitArea) {
    using Self = PlantVFXController;
    if (_animationController != nullptr) {
        _animationController->OnGrowFinished.Unsubscribe(this, &Self::GrowFinished);
        if (PlantDancingAnimationController* dancing = _animationController->DancingController()) {
            dancing->OnShowerAnimStarted.Unsubscribe(this, &Self::ShowerStarted);
            dancing->OnShowerAnimFinished.Unsubscribe(this, &Self::ShowerFinished);
            dancing->OnCryingStarted.Unsubscribe(this, &Self::StopEverything);
        }
    }
    hitArea.OnNoteHit.Unsubscribe(this, &Self::HandleNoteHit);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &Self::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Unsubscribe(this, &Self::HandleNoteMissed);
    _comboObservation.Release();
}

void PlantVFXController::HandleNoteHit(const gameplay::HitInfo& /*hitInfo*/) {
    if (_animationController == nullptr) {
        return;
    }
    const PlantDancingAnimationController* dancing = _animationController->DancingController();
    if (dancing == nullptr || !dancing->IsActive()) {
        return;
    }
    // Drawn only while the plant dances. At the default rate of 0.05 about one hit in twenty
    // sparkles: a draw of 0.03 plays, 0.4 doesn't.
    if (_random.Range(0.0f, 1.0f) <= _dancingVFXRate) {
        ActiveVFX(_dancingVFX, true);
    }
}

void PlantVFXController::HandleNoteHitFailed(gameplay::SongNote& /*note*/) {
    ActiveVFX(_failVFX, true);
    StopRewardingVFXs();
}

void PlantVFXController::HandleNoteMissed(gameplay::SongNote& /*note*/) {
    ActiveVFX(_failVFX, true);
    StopRewardingVFXs();
}

void PlantVFXController::StopRewardingVFXs() {
    ActiveVFX(_dancingVFX, false);
    ActiveListOfVFX(_niceComboVFXs, false);
}

void PlantVFXController::StopEverything() {
    StopRewardingVFXs();
    ActiveListOfVFX(_showerVFXs, false);
}

void PlantVFXController::ComoUpdate(float combo) {
    // A combo of 5 passes the first test but leaves 5 when divided by ten, so it shows nothing; 10
    // and 20 leave 0 and pick one flourish at random.
    if (combo < kFirstRewardedCombo || std::fmod(combo, kComboStep) != 0.0f ||
        _niceComboVFXs.empty()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(_niceComboVFXs.size());
    ActiveVFX(_niceComboVFXs[static_cast<std::size_t>(_random.Range(0, count))], true);
}

void PlantVFXController::GrowFinished() {
    ActiveVFX(_growFinishedVFX, true);
}

void PlantVFXController::ShowerStarted() {
    StopRewardingVFXs();
    ActiveListOfVFX(_showerVFXs, true);
}

void PlantVFXController::ShowerFinished() {
    ActiveListOfVFX(_showerVFXs, false);
}

void PlantVFXController::ActiveListOfVFX(const std::vector<engine::ParticleEffect*>& vfxs,
                                         bool active) {
    for (engine::ParticleEffect* vfx : vfxs) {
        ActiveVFX(vfx, active);
    }
}

// Null is skipped, so an effect that was never assigned, or a null list entry, needs no check in
// the callers.
void PlantVFXController::ActiveVFX(engine::ParticleEffect* vfx, bool active) {
    if (vfx == nullptr) {
        return;
    }
    if (active) {
        vfx->Play();
    } else {
        vfx->Stop();
    }
}

}  // namespace presentation
