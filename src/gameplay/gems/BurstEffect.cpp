/*
 * Times a burst by counting its seconds down each frame; Play during a run starts the full
 * duration over.
 */
#include "gameplay/gems/BurstEffect.h"

#include "engine/loop/Runtime.h"

namespace gameplay {

void BurstEffect::Update() {
    if (_remainingSeconds > 0.0f) {
        _remainingSeconds -= GetRuntime().GetTime().DeltaTime();
    }
}

void BurstEffect::Play() {
    _remainingSeconds = _durationSeconds;
}

void BurstEffect::Stop() {
    _remainingSeconds = 0.0f;
}

}  // namespace gameplay
