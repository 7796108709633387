/*
 * Drives an engine::Runtime from plain calls: input is queued first, then a tick of a chosen
 * length runs. The runner keeps its own clock, which moves on after each tick and stamps the
 * touches.
 */
#include "platform/headless/HeadlessRunner.h"

namespace platform::headless {

HeadlessRunner::HeadlessRunner(engine::Runtime& runtime, int screenWidth, int screenHeight)
    : _runtime(runtime) {
    _runtime.GetScreen().SetSize(screenWidth, screenHeight);
}

void HeadlessRunner::Frame(float dtSeconds) {
    _runtime.Tick(dtSeconds);
    _elapsedSeconds += dtSeconds;
}

void HeadlessRunner::Frames(std::span<const float> durations) {
    for (float dt : durations) {
        Frame(dt);
    }
}

void HeadlessRunner::RunFor(float seconds, float fps) {
    const float dt = 1.0f / fps;
    // Counts from the time already played. The small margin keeps rounding in the summed frame
    // times from adding a frame. At 30 fps, 0.05 seconds takes two frames and leaves the clock
    // near 0.0667, where the next call starts.
    const double end = _elapsedSeconds + seconds - 1e-9;
    while (_elapsedSeconds < end) {
        Frame(dt);
    }
}

void HeadlessRunner::Tap(engine::Vector2 screenPoint, std::int32_t fingerId) {
    Touch(screenPoint, engine::TouchPhase::Began, fingerId);
    Touch(screenPoint, engine::TouchPhase::Ended, fingerId);
}

void HeadlessRunner::Touch(engine::Vector2 screenPoint, engine::TouchPhase phase,
                           std::int32_t fingerId) {
    engine::Touch t;
    t.fingerId = fingerId;
    t.position = screenPoint;
    t.phase = phase;
    t.timeSeconds = _elapsedSeconds;
    _runtime.GetInput().QueueTouch(t);
}

void HeadlessRunner::Key(engine::Key key, bool down) {
    _runtime.GetInput().QueueKey(key, down);
}

}  // namespace platform::headless
