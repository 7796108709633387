#pragma once

#include <optional>

namespace app {

// How long each frame of a desktop run lasts. While a song plays it is what the sound device
// played since the frame before: the song moved by that much, so the notes must move by as much,
// however long the frame took. Otherwise it is the wall clock's step, cut at kMaxFrameSeconds so
// a stall (a debugger stop, a dragged window) does not throw menus and effects forward.
class FrameClock {
public:
    static constexpr double kMaxFrameSeconds = 0.1;
    // A device clock step longer than this is not believed (a device that restarted): the frame
    // is cut as any other.
    static constexpr double kMaxSongFrameSeconds = 5.0;

    // Times the next frame from now; after a pause, from where the game resumed.
    void Restart(double wallSeconds, std::optional<double> songSeconds);
    // The duration of the frame that ends now. songSeconds: the device clock while a song plays
    // (engine::AudioOutput::PlayingClockSeconds), else nothing.
    [[nodiscard]] float Next(double wallSeconds, std::optional<double> songSeconds);

private:
    bool _started = false;
    double _wall = 0.0;
    std::optional<double> _song;
};

}  // namespace app
