#pragma once

namespace gameplay {

// One musical onset of a song's pre-analysed rhythm data. Only the timestamp drives the game;
// length and strength travel with it for tools and future use.
struct Onset {
    float timestamp = 0.0f;  // seconds of clip time, independent of playback speed
    float length = 0.0f;     // seconds
    float strength = 0.0f;
};

}  // namespace gameplay
