#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"

namespace ui {

// One bar of a metronome, made in code: a short click on every beat, the first of the bar
// higher, so that a looping player sounds a steady count. Each click starts exactly on its
// beat's first sample, which is where the calibration takes it to sound.
[[nodiscard]] std::shared_ptr<engine::AudioClip> MakeClickTrack(double beatSeconds, int beatsPerBar,
                                                                int sampleRate = 44100);

}  // namespace ui
