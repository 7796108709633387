#include "app/FrameClock.h"

#include <algorithm>

namespace app {

void FrameClock::Restart(double wallSeconds, std::optional<double> songSeconds) {
    _started = true;
    _wall = wallSeconds;
    _song = songSeconds;
}

float FrameClock::Next(double wallSeconds, std::optional<double> songSeconds) {
    if (!_started) {
        Restart(wallSeconds, songSeconds);
    }
    double dt = std::clamp(wallSeconds - _wall, 0.0, kMaxFrameSeconds);
    if (songSeconds && _song) {
        // A device clock that stood still or ran back (a stalled or reopened device) says
        // nothing about this frame.
        const double step = *songSeconds - *_song;
        if (step > 0.0 && step <= kMaxSongFrameSeconds) {
            dt = step;
        }
    }
    _wall = wallSeconds;
    _song = songSeconds;
    return static_cast<float>(dt);
}

}  // namespace app
