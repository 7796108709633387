#pragma once

namespace data {

// The player's own settings, apart from the progress in save.dat. Each default is what a player
// who never opened the settings gets.
struct Settings {
    // How much later than the game's clock the player hears the music (their output and input
    // delay together), in milliseconds; negative when they hear it earlier.
    double audioOffsetMs = 0.0;
    bool judgeAtTapTime = true;  // off: taps are judged at the frame's time
    bool hitErrorBar = false;    // the early/late bar under the band
    float musicVolume = 1.0f;    // 0..1
    float effectsVolume = 1.0f;  // 0..1
    bool reducedMotion = false;  // no screen shake and no flashes
    // The haptics switch as the player last left it. While the game runs the platform's switch
    // is the one truth; this is where it is kept between runs.
    bool haptics = true;

    static constexpr double kMaxAudioOffsetMs = 500.0;  // as --audio-offset-ms allows

    bool operator==(const Settings&) const = default;
};

}  // namespace data
