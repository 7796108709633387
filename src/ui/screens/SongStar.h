#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class ParticleEffect;
}  // namespace engine

namespace ui {

// One star: its fill shows when earned; its effects play only while it is still dark, so each
// plays once, as the star lights up.
class SongStar : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongStar)
    using Component::Component;

    void Completed();
    void UnCompleted();
    void SoftVFX();
    void BigVFX();
    [[nodiscard]] bool IsCompleted() const;

    engine::GameObject* _fill = nullptr;
    engine::ParticleEffect* _softVFX = nullptr;
    engine::ParticleEffect* _bigVFX = nullptr;
    // The fill's pop as the effect plays, out-back; 0 leaves it still.
    float _popSeconds = 0.25f;
    float _bigPopScale = 1.6f;
    float _softPopScale = 1.3f;

private:
    void Pop(float fromScale);

    engine::Tween _pop;
};

}  // namespace ui
