#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// One live particle as the renderer draws it (world units; colour and size already include
// their change over the particle's life).
struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float size = 1.0f;
    float ageSeconds = 0.0f;
    float lifetimeSeconds = 1.0f;
};

// A particle emitter: a continuous rate and timed bursts over `durationSeconds` (again and again
// when looping), particles leaving the object's position inside a cone around its up axis,
// moving under gravity, fading from startColor to endColor and scaling to endSize × startSize
// over their life. Play starts it (or keeps it playing), Stop ends the emission and lets the
// live particles run out, and it is alive while it emits or holds particles. Play, Stop and
// IsAlive include the effects on child objects, as effects are often built of several. The
// particle buffer is fixed (maxParticles, made in Awake): a full buffer emits nothing more.
// Simulated by the frame loop while its object is active; it draws on its own random numbers,
// so effects never change the game's random sequence.
class ParticleEffect : public Component {
public:
    struct Burst {
        float timeSeconds = 0.0f;
        int count = 10;
    };

    explicit ParticleEffect(GameObject& owner);
    // Each effect draws its random numbers from a seed of its own, taken in turn from a
    // sequence; this starts the sequence again, so a scene built anew plays exactly as before.
    static void RestartSeeds();

    std::string spriteName;  // what the renderer draws for each particle; empty = a soft dot
    int maxParticles = 64;
    float durationSeconds = 1.0f;
    bool looping = false;
    bool playOnAwake = true;     // starts afresh each time its object is shown
    float rateOverTime = 10.0f;  // particles per second while emitting
    std::vector<Burst> bursts;
    float startLifetimeSeconds = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    float endSize = 1.0f;  // multiplier of startSize at the end of a particle's life
    Color startColor = Color::White();
    Color endColor = Color::White();
    float spreadDegrees = 25.0f;   // half-angle of the emission cone
    float gravityModifier = 0.0f;  // × 9.81 world units / s² downwards

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    void Emit(int count);
    [[nodiscard]] bool IsAlive(bool withChildren = true) const;
    [[nodiscard]] bool IsEmitting() const { return _emitting; }
    [[nodiscard]] const std::vector<Particle>& Particles() const { return _particles; }
    [[nodiscard]] std::size_t ParticleCount() const { return _particles.size(); }

    // Frame loop: emits and moves particles by dtSeconds.
    void Simulate(float dtSeconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <typename F>
    void ForEachInTree(bool withChildren, F fn);
    void PlaySelf();
    void Spawn();
    float Random01();

    std::vector<Particle> _particles;
    bool _emitting = false;
    float _timeSeconds = 0.0f;  // into the current emission cycle
    float _emitCarry = 0.0f;    // fraction of a particle owed by the rate
    std::size_t _nextBurst = 0;
    std::uint32_t _randomState;
};

}  // namespace engine
