/*
 * Emits, moves and retires the particles of one component. OnEnable registers the effect with the
 * runtime's EffectSystem, whose Advance then calls Simulate until OnDisable unregisters it.
 * PlaySelf resets the clock and sorts the bursts, and Simulate walks them with _nextBurst, so the
 * list must stay sorted while the effect plays. Stop ends only emission, and particles already out
 * live on until their time is up or Clear removes them.
 */
#include "engine/fx/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/EffectSystem.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr std::uint32_t kFirstSeed = 0x9E3779B9u;
std::uint32_t gSeed = kFirstSeed;
}  // namespace

ParticleEffect::ParticleEffect(GameObject& owner) : Component(owner), _randomState(gSeed) {
    // Moves the shared seed on so the next effect gets a different sequence. Nothing locks it, so
    // effects must not be constructed on several threads at once.
    gSeed = gSeed * 1664525u + 1013904223u;
    // Xorshift can't leave the state 0 and would return 0 for ever.
    if (_randomState == 0) {
        _randomState = 1;
    }
}

// Effects created afterwards repeat the same seeds in the same order; existing ones keep their
// state.
void ParticleEffect::RestartSeeds() {
    gSeed = kFirstSeed;
}

float ParticleEffect::Random01() {
    // xorshift32: cheap, and private to the effect.
    std::uint32_t x = _randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    _randomState = x;
    // Uses the top 24 bits, which a float holds exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

template <typename F>
void ParticleEffect::ForEachInTree(bool withChildren, F fn) {
    // Starts with this component alone: other effects on the same object aren't visited, while
    // those on child objects are.
    fn(*this);
    if (!withChildren) {
        return;
    }
    // Depth first over the child objects, without building a list.
    struct Walker {
        static void Visit(Transform& t, F& fn) {
            for (Transform* child : t.Children()) {
                for (const auto& c : child->GetGameObject().Components()) {
                    if (auto* e = dynamic_cast<ParticleEffect*>(c.get())) {
                        fn(*e);
                    }
                }
                Visit(*child, fn);
            }
        }
    };
    Walker::Visit(GetTransform(), fn);
}

void ParticleEffect::Awake() {
    // A negative limit counts as 0; cast directly to size_t it would become enormous.
    _particles.reserve(static_cast<std::size_t>(std::max(0, maxParticles)));
}

void ParticleEffect::OnEnable() {
    GetRuntime().Effects().Register(*this);
    if (playOnAwake) {
        _particles.clear();
        // Without this reset PlaySelf could take the effect for one already playing and return
        // early.
        _emitting = false;
        PlaySelf();
    }
}

void ParticleEffect::OnDisable() {
    GetRuntime().Effects().Unregister(*this);
    // Hidden effects keep nothing: showing one again starts it clean.
    _particles.clear();
    _emitting = false;
}

void ParticleEffect::PlaySelf() {
    if (_emitting) {
        return;  // already playing: keeps playing
    }
    if (_particles.capacity() < static_cast<std::size_t>(std::max(0, maxParticles))) {
        _particles.reserve(static_cast<std::size_t>(maxParticles));
    }
    std::sort(bursts.begin(), bursts.end(),
              [](const Burst& a, const Burst& b) { return a.timeSeconds < b.timeSeconds; });
    _emitting = true;
    _timeSeconds = 0.0f;
    _emitCarry = 0.0f;
    _nextBurst = 0;
    // Bursts at time 0 come out at once, as the effect starts.
    while (_nextBurst < bursts.size() && bursts[_nextBurst].timeSeconds <= 0.0f) {
        Emit(bursts[_nextBurst++].count);
    }
}

void ParticleEffect::Play(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleEffect& e) { e.PlaySelf(); });
}

void ParticleEffect::Stop(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleEffect& e) { e._emitting = false; });
}

void ParticleEffect::Clear(bool withChildren) {
    ForEachInTree(withChildren, [](ParticleEffect& e) { e._particles.clear(); });
}

bool ParticleEffect::IsAlive(bool withChildren) const {
    bool alive = false;
    // The walk isn't const, but this callback only reads, so the effects stay unchanged.
    const_cast<ParticleEffect*>(this)->ForEachInTree(withChildren, [&alive](ParticleEffect& e) {
        alive = alive || e._emitting || !e._particles.empty();
    });
    return alive;
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        // The capacity check keeps push_back from reallocating during play. A raised maxParticles
        // may therefore take effect only when PlaySelf next starts the effect and reserves room.
        if (_particles.size() >= static_cast<std::size_t>(std::max(0, maxParticles)) ||
            _particles.size() >= _particles.capacity()) {
            return;
        }
        Spawn();
    }
}

void ParticleEffect::Spawn() {
    // A direction inside the cone around the object's up axis.
    const float cosMax = std::cos(Clamp(spreadDegrees, 0.0f, 180.0f) * kDegToRad);
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap. At
    // 0 degrees all go straight up; at 90 they fill the upper half sphere.
    const float cosTheta = 1.0f - Random01() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = Random01() * 2.0f * kPi;
    const Vector3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    const Transform& t = GetTransform();
    Particle p;
    p.position = t.Position();
    p.velocity = t.Rotation() * local * startSpeed;
    p.color = startColor;
    p.size = startSize;
    // The lower bound keeps the later division of age by lifetime away from zero.
    p.lifetimeSeconds = std::max(startLifetimeSeconds, 1e-3f);
    _particles.push_back(p);
}

void ParticleEffect::Simulate(float dtSeconds) {
    if (_emitting) {
        _timeSeconds += dtSeconds;
        // The fraction carries over between steps: at rate 10 and steps of 0.25 s, the first owes
        // 2.5 and emits 2, the next reaches 3.0 and emits 3.
        _emitCarry += rateOverTime * dtSeconds;
        const int owed = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(owed);
        Emit(owed);
        while (_nextBurst < bursts.size() && bursts[_nextBurst].timeSeconds <= _timeSeconds) {
            Emit(bursts[_nextBurst++].count);
        }
        if (_timeSeconds >= durationSeconds) {
            // A zero duration can't loop, since fmod by zero gives NaN; such an effect stops after
            // this step.
            if (looping && durationSeconds > 0.0f) {
                // Keeps the overshoot: with a duration of 2 s, a time of 2.1 becomes about 0.1,
                // and bursts due by then fire in this same step.
                _timeSeconds = std::fmod(_timeSeconds, durationSeconds);
                _nextBurst = 0;
                while (_nextBurst < bursts.size() &&
                       bursts[_nextBurst].timeSeconds <= _timeSeconds) {
                    Emit(bursts[_nextBurst++].count);
                }
            } else {
                _emitting = false;
            }
        }
    }
    const Vector3 gravity{0.0f, -kGravity * gravityModifier * dtSeconds, 0.0f};
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.ageSeconds += dtSeconds;
        if (p.ageSeconds >= p.lifetimeSeconds) {
            // Fills the gap with the last particle, so removal is cheap but order isn't kept. The
            // index stays put because the moved particle hasn't been stepped yet.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the move already uses this step's gravity.
        p.velocity += gravity;
        p.position += p.velocity * dtSeconds;
        const float life = p.ageSeconds / p.lifetimeSeconds;
        p.color = Lerp(startColor, endColor, life);
        // endSize is a factor on startSize: with startSize 2 and endSize 0.5, a particle halfway
        // through life measures 2 * 0.75 = 1.5.
        p.size = startSize * LerpUnclamped(1.0f, endSize, life);
        ++i;
    }
}

}  // namespace engine
