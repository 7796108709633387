#pragma once

#include <string_view>
#include <vector>

namespace songgen {

enum class Part { Kick, Snare, Hat, Bass, Chord, Lead, Arp };

[[nodiscard]] std::string_view PartName(Part part);

// One note or drum hit as placed by the composer; `startSample` is where it begins sounding.
struct NoteEvent {
    Part part = Part::Kick;
    long startSample = 0;
    double lengthSeconds = 0.0;
    int midi = 0;
    float velocity = 1.0f;
};

// A whole song as a list of events, ascending by start.
struct Score {
    int sampleRate = 44100;
    long lengthSamples = 0;
    std::vector<NoteEvent> events;

    [[nodiscard]] double Seconds(long sample) const {
        return static_cast<double>(sample) / static_cast<double>(sampleRate);
    }
    // Distinct start times of every event, ascending: the song's true onsets.
    [[nodiscard]] std::vector<double> OnsetSeconds() const;
};

}  // namespace songgen
