/*
 * Turns a controller's tracks into flat arrays and poses objects from them. Build lists one target
 * per distinct path and one curve per usable track, then Resolve finds the targets' objects and
 * records their rest values. For a frame, Sample fills the playing or fading pose and Write blends
 * the two into the objects. Curves point straight at the controller's tracks, so Build has to run
 * again if those move. A target without a transform is still sampled, but Write passes over it.
 */
#include "engine/anim/AnimatorBindings.h"

#include <cmath>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/view/SpriteRenderer.h"

namespace engine {

namespace {

using P = AnimatedProperty;

constexpr std::size_t Index(P p) {
    return static_cast<std::size_t>(p);
}
// The mask has 16 bits, so a property's index must stay below 16.
constexpr std::uint16_t Bit(P p) {
    return static_cast<std::uint16_t>(1u << Index(p));
}
constexpr std::uint16_t kPosition = Bit(P::PositionX) | Bit(P::PositionY) | Bit(P::PositionZ);
constexpr std::uint16_t kRotation = Bit(P::RotationX) | Bit(P::RotationY) | Bit(P::RotationZ);
constexpr std::uint16_t kScale = Bit(P::ScaleX) | Bit(P::ScaleY) | Bit(P::ScaleZ);
constexpr std::uint16_t kColour = Bit(P::ColorR) | Bit(P::ColorG) | Bit(P::ColorB) | Bit(P::Alpha);

bool IsColour(P p) {
    return (Bit(p) & kColour) != 0;
}

bool IsRotation(P p) {
    return (Bit(p) & kRotation) != 0;
}

// Takes one path segment at a time: "Body/Arm" looks up Body from root, then Arm from Body. An
// empty path gives root itself, an empty segment ("/Arm", "Body//Arm") gives null, and a trailing
// slash is ignored.
Transform* FindPath(Transform& root, std::string_view path) {
    Transform* t = &root;
    while (t != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        t = name.empty() ? nullptr : t->Find(name);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t;
}

// The three values from `first` on replace those of v that are animated.
template <typename Values>
Vector3 Override(Vector3 v, const Values& values, std::uint16_t animated, P first) {
    // Relies on the x, y and z properties being consecutive in the enum. With first = ScaleX and
    // only ScaleY's bit set, y is replaced while x and z pass through.
    const std::size_t i = Index(first);
    float* parts[] = {&v.x, &v.y, &v.z};
    for (std::size_t k = 0; k < 3; ++k) {
        if ((animated & (1u << (i + k))) != 0) {
            *parts[k] = values[i + k];
        }
    }
    return v;
}

// The short way round, so that a fade from 350° to 10° turns 20°, not 340°.
float LerpAngle(float from, float to, float weight) {
    // For 350 to 10 the difference of -340 becomes 20, so weight 0.5 gives 360. The result is not
    // wrapped back into 0..360.
    return from + std::remainder(to - from, 360.0f) * weight;
}

}  // namespace

void AnimatorBindings::Build(const AnimatorController& controller) {
    _targets.clear();
    _curves.clear();
    _states.clear();
    for (const AnimatorState& state : controller.states) {
        Range range{static_cast<std::uint32_t>(_curves.size()), 0};
        for (const AnimationTrack& track : state.clip.tracks) {
            // An out-of-range property would index past the pose arrays, so it is dropped here and
            // later code can use the index unchecked.
            if (track.keys.empty() || Index(track.property) >= kAnimatedPropertyCount) {
                continue;
            }
            std::size_t target = 0;
            while (target < _targets.size() && _targets[target].path != track.path) {
                ++target;
            }
            if (target == _targets.size()) {
                _targets.push_back(Target{track.path});
            }
            // Collects the properties driven by any state, not just this one, so Write also
            // restores what the current state leaves alone.
            _targets[target].animated |= Bit(track.property);
            _curves.push_back(
                Curve{&track, state.clip.name, static_cast<std::uint32_t>(target), false});
        }
        range.end = static_cast<std::uint32_t>(_curves.size());
        // Pushed even when the state has no usable track, which keeps the indices equal to those
        // of controller.states. States with 3 and 2 curves get the ranges 0..3 and 3..5.
        _states.push_back(range);
    }
}

void AnimatorBindings::Resolve(GameObject& root, bool warn) {
    for (Target& target : _targets) {
        Transform* transform = FindPath(root.GetTransform(), target.path);
        SpriteRenderer* sprite = transform != nullptr
                                     ? transform->GetGameObject().GetComponent<SpriteRenderer>()
                                     : nullptr;
        // Rest values are read only when the object differs from the one bound before. Resolving
        // the same object again must not take its animated values for its rest pose.
        if (transform != nullptr && transform != target.transform) {
            const Vector3 p = transform->LocalPosition();
            const Vector3 r = transform->LocalEulerAngles();
            const Vector3 s = transform->LocalScale();
            // This order has to match the first nine entries of AnimatedProperty, as the loop
            // copies by index.
            const float values[] = {p.x, p.y, p.z, r.x, r.y, r.z, s.x, s.y, s.z};
            for (std::size_t i = 0; i < 9; ++i) {
                target.rest[i] = values[i];
            }
        }
        if (sprite != nullptr && sprite != target.sprite) {
            const Color c = sprite->color;
            target.rest[Index(P::ColorR)] = c.r;
            target.rest[Index(P::ColorG)] = c.g;
            target.rest[Index(P::ColorB)] = c.b;
            target.rest[Index(P::Alpha)] = c.a;
        }
        // A changed binding starts all its poses from rest, so no values of the former object leak
        // into a fade.
        if (transform != target.transform || sprite != target.sprite) {
            target.playing = target.fading = target.written = target.rest;
        }
        target.transform = transform;
        target.sprite = sprite;
    }
    if (!warn) {
        return;
    }
    for (std::size_t i = 0; i < _curves.size(); ++i) {
        const Target& target = _targets[_curves[i].target];
        const bool missingSprite = IsColour(_curves[i].track->property) && target.sprite == nullptr;
        if (!_curves[i].warned && (target.transform == nullptr || missingSprite)) {
            // missingSprite is also true when the path itself was not found, so the transform
            // decides which message is logged.
            WarnUnbound(root, i, target.transform != nullptr);
        }
    }
}

void AnimatorBindings::WarnUnbound(GameObject& root, std::size_t curve, bool missingSprite) {
    const Curve& c = _curves[curve];
    const Target& target = _targets[c.target];
    const std::string_view path = target.path.empty() ? root.Name() : target.path;
    if (missingSprite) {
        // The views need not end in a null character, hence the explicit lengths.
        Log::WarningFormat(
            "Animator on \"%s\": clip \"%.*s\" animates the colour of \"%.*s\", which has no "
            "SpriteRenderer; the track is skipped.",
            root.Name().c_str(), static_cast<int>(c.clip.size()), c.clip.data(),
            static_cast<int>(path.size()), path.data());
    } else {
        Log::WarningFormat(
            "Animator on \"%s\": clip \"%.*s\" animates \"%.*s\", which is not below \"%s\"; "
            "the track is skipped.",
            root.Name().c_str(), static_cast<int>(c.clip.size()), c.clip.data(),
            static_cast<int>(path.size()), path.data(), root.Name().c_str());
    }
    // One line per clip and path says it all.
    for (Curve& other : _curves) {
        // A missing sprite silences only the clip's colour curves for this target; its other
        // curves can still warn if the path later fails to resolve.
        if (other.target == c.target && other.clip == c.clip &&
            (!missingSprite || IsColour(other.track->property))) {
            other.warned = true;
        }
    }
}

// Must run while the object is still alive, because the sprite is asked for its owner. Rest values
// stay, but a later Resolve that finds a new object replaces them.
void AnimatorBindings::Forget(const GameObject& destroyed) {
    for (Target& target : _targets) {
        if (target.transform == &destroyed.GetTransform()) {
            target.transform = nullptr;
        }
        if (target.sprite != nullptr && &target.sprite->GetGameObject() == &destroyed) {
            target.sprite = nullptr;
        }
    }
}

void AnimatorBindings::Sample(std::size_t state, float clipTime, Pose into) {
    if (state >= _states.size()) {
        return;
    }
    // Starting from rest is what returns properties this state has no curve for. If two of its
    // tracks drive the same property of one path, the later one wins.
    for (Target& target : _targets) {
        (into == Pose::Playing ? target.playing : target.fading) = target.rest;
    }
    const Range range = _states[state];
    for (std::uint32_t i = range.begin; i < range.end; ++i) {
        const Curve& c = _curves[i];
        Target& target = _targets[c.target];
        (into == Pose::Playing ? target.playing : target.fading)[Index(c.track->property)] =
            c.track->Sample(clipTime);
    }
}

void AnimatorBindings::FreezeFading() {
    for (Target& target : _targets) {
        // written holds the last blended values, so the next fade starts from what was on screen
        // rather than from either state's pose.
        target.fading = target.written;
    }
}

void AnimatorBindings::Write(float weight) {
    for (Target& target : _targets) {
        if (target.transform == nullptr) {
            continue;
        }
        const std::uint16_t animated = target.animated;
        Values& v = target.written;
        for (std::size_t i = 0; i < kAnimatedPropertyCount; ++i) {
            if ((animated & (1u << i)) == 0) {
                continue;
            }
            const auto p = static_cast<P>(i);
            // At full weight the fading pose is not read, so it may be stale. Below that, fading 2
            // and playing 6 at weight 0.25 give 3.
            v[i] = weight >= 1.0f  ? target.playing[i]
                   : IsRotation(p) ? LerpAngle(target.fading[i], target.playing[i], weight)
                                   : LerpUnclamped(target.fading[i], target.playing[i], weight);
        }
        Transform& t = *target.transform;
        // Components no state animates keep their current value, so other code can still move y
        // while a clip drives x.
        if ((animated & kPosition) != 0) {
            t.SetLocalPosition(Override(t.LocalPosition(), v, animated, P::PositionX));
        }
        if ((animated & kRotation) != 0) {
            // Euler angles read back from the rotation may flip; the rest pose's do not.
            const Vector3 rest{target.rest[Index(P::RotationX)], target.rest[Index(P::RotationY)],
                               target.rest[Index(P::RotationZ)]};
            // Unlike position and scale, an axis that is not animated is set back to its rest
            // angle, overriding a rotation applied elsewhere.
            t.SetLocalEulerAngles(Override(rest, v, animated, P::RotationX));
        }
        if ((animated & kScale) != 0) {
            t.SetLocalScale(Override(t.LocalScale(), v, animated, P::ScaleX));
        }
        // Without a sprite the colour is skipped, while the transform parts above are still
        // written.
        if ((animated & kColour) != 0 && target.sprite != nullptr) {
            Color& c = target.sprite->color;
            float* parts[] = {&c.r, &c.g, &c.b, &c.a};
            for (std::size_t k = 0; k < 4; ++k) {
                if ((animated & (1u << (Index(P::ColorR) + k))) != 0) {
                    *parts[k] = v[Index(P::ColorR) + k];
                }
            }
        }
    }
}

}  // namespace engine
