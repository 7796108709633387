#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Runtime.h"

namespace platform::headless {

// Plays a runtime deterministically: frames of given durations, touches injected at screen
// points before chosen frames. What tests, the simulator and CI use in place of a device.
class HeadlessRunner {
public:
    explicit HeadlessRunner(engine::Runtime& runtime, int screenWidth = 1080,
                            int screenHeight = 1920);

    // One frame of dtSeconds.
    void Frame(float dtSeconds);
    // Frames of the given durations, in order.
    void Frames(std::span<const float> durations);
    // Whole frames of 1/fps seconds until at least `seconds` have passed.
    void RunFor(float seconds, float fps = 60.0f);

    // A tap (touch began and ended) seen by the next frame's input step.
    void Tap(engine::Vector2 screenPoint, std::int32_t fingerId = 0);
    // A single touch phase seen by the next frame's input step.
    void Touch(engine::Vector2 screenPoint, engine::TouchPhase phase, std::int32_t fingerId = 0);
    void Key(engine::Key key, bool down);

    [[nodiscard]] engine::Runtime& Runtime() { return _runtime; }
    [[nodiscard]] double ElapsedSeconds() const { return _elapsedSeconds; }

private:
    engine::Runtime& _runtime;
    double _elapsedSeconds = 0.0;
};

}  // namespace platform::headless
