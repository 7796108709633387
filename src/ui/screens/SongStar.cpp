/*
 * Lights or darkens one star by switching its fill object, and plays a soft or big effect with a
 * pop of the fill. The fill's active state doubles as the completed flag, so a caller has to ask
 * for the effect before calling Completed.
 */
#include "ui/screens/SongStar.h"

#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"

namespace ui {

bool SongStar::IsCompleted() const {
    return _fill != nullptr && _fill->ActiveInHierarchy();
}

void SongStar::Completed() {
    if (!IsCompleted() && _fill != nullptr) {
        _fill->SetActive(true);
    }
}

void SongStar::UnCompleted() {
    if (_fill != nullptr) {
        _fill->SetActive(false);
    }
}

void SongStar::SoftVFX() {
    if (IsCompleted()) {
        return;
    }
    if (_softVFX != nullptr) {
        _softVFX->Play();
    }
    Pop(_softPopScale);
}

void SongStar::BigVFX() {
    if (IsCompleted()) {
        return;
    }
    if (_bigVFX != nullptr) {
        _bigVFX->Play();
    }
    Pop(_bigPopScale);
}

void SongStar::Pop(float fromScale) {
    if (_fill == nullptr || _popSeconds <= 0.0f) {
        return;
    }
    engine::Transform& t = _fill->GetTransform();
    // The running pop is killed before the scale is set, or two tweens would drive the same scale.
    _pop.Kill();
    t.SetLocalScale({fromScale, fromScale, 1.0f});
    _pop = engine::TweenScale(t, engine::Vector3{1.0f, 1.0f, 1.0f}, _popSeconds)
               .SetEase(engine::Ease::OutBack);
}

}  // namespace ui
