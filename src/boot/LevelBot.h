#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace gameplay {
class SongNote;
}

namespace boot {

struct GameplayScene;

// A developer's stand-in player for headless runs. It taps every note through the real tap path
// (a touch queued at the note's screen point) in the frame nearest the moment the note's centre
// reaches the band's centre, plus a normal timing error in human mode; and taps each gem a
// reaction time after it appears, once no note covers it on the screen. Touches are planned before
// each frame from the durations the caller is about to tick. In exact mode a finger lands at the
// very moment a note's centre meets the centre line, between frames, and the touch says so.
class LevelBot {
public:
    enum class Mode { None, Perfect, Human, Exact };

    LevelBot(engine::Runtime& runtime, GameplayScene& scene, Mode mode, float sigmaSeconds,
             std::uint32_t seed);
    LevelBot(const LevelBot&) = delete;
    LevelBot& operator=(const LevelBot&) = delete;

    // Starts watching the spawner (and plans the notes already falling); call after the first
    // level set-up made it.
    void Attach();
    // Taps from now on as the mode says; notes planned meanwhile are kept, so a bot switched
    // back on still meets the notes already falling. Attach before switching to None.
    void SetMode(Mode mode) { _mode = mode; }
    // Queues the touches of the frame about to run for dtSeconds.
    void BeforeFrame(float dtSeconds);

    [[nodiscard]] std::size_t TapsQueued() const { return _tapsQueued; }

    // Reaction time before a bot taps a gem it sees.
    static constexpr float kGemReactionSeconds = 0.3f;

private:
    struct PlannedTap {
        gameplay::SongNote* note = nullptr;
        double errorSeconds = 0.0;  // the human's timing error, drawn at spawn
    };
    static constexpr std::size_t kMaxPlanned = 128;

    void HandleNoteSpawned(gameplay::SongNote& note);
    void HandleNoteDestroyed(gameplay::SongNote& note);
    void Forget(std::size_t index);
    void TapAt(engine::Vector3 worldPoint, double timeSeconds);
    // Taps, dated at their moment, the notes whose centre meets the centre line in this frame.
    void TapExactly(double nowSeconds, double frameTime);
    // Whether no note is near enough on the object's rail that a tap might meet it instead,
    // now or after the frame's motion.
    [[nodiscard]] bool InSight(engine::GameObject& object) const;
    static constexpr float kCoverWidth = 0.5f;   // world units either side: same rail
    static constexpr float kCoverHeight = 2.0f;  // world units above or below

    engine::Runtime& _runtime;
    GameplayScene& _scene;
    Mode _mode;
    float _sigmaSeconds;
    engine::Random _random;
    std::array<PlannedTap, kMaxPlanned> _planned{};
    std::size_t _plannedCount = 0;
    std::int32_t _nextFinger = 0;
    static constexpr std::size_t kMaxFingers = 16;
    std::array<engine::Vector2, kMaxFingers> _fingersDown{};  // lifted in the next frame
    std::array<std::int32_t, kMaxFingers> _fingerIds{};
    std::size_t _fingersDownCount = 0;
    std::size_t _tapsQueued = 0;
    engine::ScopedConnection _spawned;
    engine::ScopedConnection _destroyed;
};

}  // namespace boot
