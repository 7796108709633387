#pragma once

#include <cstdint>

#include "platform/desktop/SeqLock.h"

namespace platform::desktop {

// The audio device's clock, as the game thread sees it: the number of frames handed to the
// device by a given time, interpolated between callbacks. Callback times jitter with the OS
// scheduler, so they are filtered by a delay-locked loop (F. Adriaensen, "Using a DLL to filter
// time"); the frame count itself is exact, so the clock never drifts from the device's.
// The audio thread calls OnCallback; any thread calls FramesAt.
class DeviceClock {
public:
    DeviceClock(int sampleRate, int bufferFrames, double bandwidthHz = 0.5);

    // Audio thread, at the start of a callback that is about to write `frames` frames, with the
    // frames written before it.
    void OnCallback(double nowSeconds, std::int64_t framesBefore, int frames);

    // Frames handed to the device by nowSeconds; negative before the first callback. Never more
    // than half a buffer past the last callback's frames, so a stalled device stops the clock.
    [[nodiscard]] double FramesAt(double nowSeconds) const;

    [[nodiscard]] int SampleRate() const { return _sampleRate; }
    [[nodiscard]] int BufferFrames() const { return _bufferFrames; }

private:
    struct State {
        std::int64_t frames = -1;  // written before the last callback
        std::int64_t bufferFrames = 0;
        double t0 = 0.0;  // filtered time of the last callback
        double t1 = 0.0;  // predicted time of the next
    };

    void Restart(double nowSeconds, std::int64_t framesBefore, int frames);

    int _sampleRate;
    int _bufferFrames;
    double _bandwidthHz;
    // Audio thread only.
    double _b = 0.0;
    double _c = 0.0;
    double _e2 = 0.0;
    State _state;
    SeqLock<State> _published;
};

}  // namespace platform::desktop
