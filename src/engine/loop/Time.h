#pragma once

#include <cstdint>

namespace engine {

// Game time as the frame loop advances it. The game never scales time.
class Time {
public:
    [[nodiscard]] float DeltaTime() const { return _deltaSeconds; }
    [[nodiscard]] float TimeSinceStart() const { return static_cast<float>(_sinceStartSeconds); }
    [[nodiscard]] double TimeSinceStartPrecise() const { return _sinceStartSeconds; }
    [[nodiscard]] std::int64_t FrameCount() const { return _frameCount; }
    // Duration of the physics step being run (the frame's own duration, or a part of it).
    [[nodiscard]] float FixedDeltaTime() const { return _fixedDeltaSeconds; }

private:
    friend class Runtime;
    float _deltaSeconds = 0.0f;
    double _sinceStartSeconds = 0.0;
    std::int64_t _frameCount = 0;
    float _fixedDeltaSeconds = 0.0f;
};

}  // namespace engine
