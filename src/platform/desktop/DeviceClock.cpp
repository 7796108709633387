#include "platform/desktop/DeviceClock.h"

#include <algorithm>
#include <cmath>

namespace platform::desktop {

namespace {
// A callback further than this many periods from its prediction means the device stopped or
// restarted; the loop starts over rather than slewing for seconds.
constexpr double kRestartPeriods = 4.0;
// How far past the last callback the clock may run before it waits for the next one.
constexpr double kMaxExtrapolatedBuffers = 1.5;
}  // namespace

DeviceClock::DeviceClock(int sampleRate, int bufferFrames, double bandwidthHz)
    : _sampleRate(sampleRate), _bufferFrames(bufferFrames), _bandwidthHz(bandwidthHz) {}

void DeviceClock::Restart(double nowSeconds, std::int64_t framesBefore, int frames) {
    const double period = static_cast<double>(frames) / _sampleRate;
    const double omega = 2.0 * 3.14159265358979323846 * _bandwidthHz * period;
    _b = std::sqrt(2.0) * omega;
    _c = omega * omega;
    _e2 = period;
    _state.frames = framesBefore;
    _state.bufferFrames = frames;
    _state.t0 = nowSeconds;
    _state.t1 = nowSeconds + period;
}

void DeviceClock::OnCallback(double nowSeconds, std::int64_t framesBefore, int frames) {
    const bool contiguous = _state.frames >= 0 &&
                            framesBefore == _state.frames + _state.bufferFrames &&
                            frames == _state.bufferFrames;
    const double error = nowSeconds - _state.t1;
    if (!contiguous || std::fabs(error) > kRestartPeriods * _e2) {
        Restart(nowSeconds, framesBefore, frames);
    } else {
        _state.t0 = _state.t1;
        _state.t1 += _b * error + _e2;
        _e2 += _c * error;
        _state.frames = framesBefore;
    }
    _published.Store(_state);
}

double DeviceClock::FramesAt(double nowSeconds) const {
    const State s = _published.Load();
    if (s.frames < 0) {
        return -1.0;
    }
    const double span = s.t1 - s.t0;
    double progress = span > 0.0 ? (nowSeconds - s.t0) / span : 0.0;
    progress = std::clamp(progress, 0.0, kMaxExtrapolatedBuffers);
    return static_cast<double>(s.frames) + progress * static_cast<double>(s.bufferFrames);
}

}  // namespace platform::desktop
