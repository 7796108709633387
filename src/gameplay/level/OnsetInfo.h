#pragma once

#include "gameplay/level/Onset.h"

namespace gameplay {

// An onset that has just come within the look-ahead window, with the timing the spawner needs.
// Times are real seconds at the pitch of the moment the report was made, except _timeStamp
// (clip time).
struct OnsetInfo {
    Onset _onset;
    float _songCurrentTime = 0.0f;  // audio position / pitch
    float _timeStamp = 0.0f;        // the onset's timestamp, clip time
    float _timeLeftToSound = 0.0f;  // real time until the onset sounds

    OnsetInfo() = default;
    // timeToSound and songCurrentTime are both real times measured from the clip's start, so
    // their difference is the time left.
    OnsetInfo(const Onset& onset, float songCurrentTime, float timeStamp, float timeToSound)
        : _onset(onset),
          _songCurrentTime(songCurrentTime),
          _timeStamp(timeStamp),
          _timeLeftToSound(timeToSound - songCurrentTime) {}
};

}  // namespace gameplay
