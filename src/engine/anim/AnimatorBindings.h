#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationTrack.h"

namespace engine {

class GameObject;
class SpriteRenderer;
class Transform;
struct AnimatorController;

// What an animator's tracks drive: each child path resolved once to its Transform (and
// SpriteRenderer), the values its animated properties had when first bound (its rest pose, to
// which a state that does not animate a property returns it), and the poses of the playing and
// the fading state. Sampling, blending and writing allocate nothing.
class AnimatorBindings {
public:
    enum class Pose { Playing, Fading };

    // One binding per distinct path of the controller's tracks; nothing is resolved yet. The
    // controller must outlive the bindings unchanged.
    void Build(const AnimatorController& controller);
    // Resolves every path below root; a target seen for the first time gives its rest pose. With
    // warn, a path that does not resolve (or colour without a sprite) is logged once per clip.
    void Resolve(GameObject& root, bool warn);
    // Lets go of an object about to be freed.
    void Forget(const GameObject& destroyed);

    [[nodiscard]] bool Empty() const { return _targets.empty(); }
    // The pose of one state at a clip time already wrapped or clamped to 0..1.
    void Sample(std::size_t state, float clipTime, Pose into);
    // The last pose written becomes the fading one (a cross-fade cut short by another).
    void FreezeFading();
    // Writes fading × (1 − weight) + playing × weight to the targets; weight 1 = playing only.
    void Write(float weight);

private:
    using Values = std::array<float, kAnimatedPropertyCount>;
    struct Target {
        std::string_view path;
        Transform* transform = nullptr;
        SpriteRenderer* sprite = nullptr;
        std::uint16_t animated = 0;  // a bit per AnimatedProperty some state drives
        Values rest{};
        Values playing{};
        Values fading{};
        Values written{};
    };
    struct Curve {
        const AnimationTrack* track;
        std::string_view clip;
        std::uint32_t target;
        bool warned;
    };
    struct Range {
        std::uint32_t begin;
        std::uint32_t end;
    };

    void WarnUnbound(GameObject& root, std::size_t curve, bool missingSprite);

    std::vector<Target> _targets;
    std::vector<Curve> _curves;  // state by state
    std::vector<Range> _states;  // each state's curves
};

}  // namespace engine
