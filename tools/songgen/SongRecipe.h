#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

// Which parts play in a section.
enum Layer : std::uint32_t {
    kKick = 1u << 0,
    kSnare = 1u << 1,
    kHat = 1u << 2,
    kBass = 1u << 3,
    kChords = 1u << 4,
    kLead = 1u << 5,
    kArp = 1u << 6,
    kDrums = kKick | kSnare | kHat,
    kBand = kDrums | kBass | kChords,
    kAll = kBand | kLead | kArp,
};

enum class LeadVoice { Pluck, Bell, Square, Whistle };
enum class ChordVoice { EPiano, Harp, Organ };
enum class BassVoice { Sub, Saw, Pluck };
enum class Kit { Soft, Tight, Big };

struct Section {
    int bars = 4;
    std::uint32_t layers = kAll;
    int phrase = 0;  // which generated melody phrase the lead plays (0 = A, 1 = B)
    float intensity = 1.0f;
};

// Everything that makes one demo song: tempo, harmony, the rhythm grid and the arrangement.
// Steps are sixteenth notes counted from the start of a bar. Every part plays only on steps of
// `skeleton`, whose spacing is what keeps the song playable as a chart.
struct SongRecipe {
    std::string id;     // file stem
    std::string title;  // display name
    std::uint64_t seed = 1;
    double bpm = 120.0;
    int beatsPerBar = 4;
    int tonic = 60;                                     // MIDI note of the key's first degree
    std::array<int, 7> scale = {0, 2, 4, 5, 7, 9, 11};  // semitones of the seven degrees
    std::vector<int> progression;                       // chord root degree per bar, cycled
    bool sevenths = false;
    std::vector<int> skeleton;
    std::vector<int> kick, snare, hat, bass, chordHits, arp;
    double leadFill = 0.6;  // chance that a skeleton step carries a lead note
    LeadVoice lead = LeadVoice::Pluck;
    ChordVoice chord = ChordVoice::EPiano;
    BassVoice bassVoice = BassVoice::Sub;
    Kit kit = Kit::Tight;
    float reverb = 0.2f;
    std::vector<Section> sections;

    [[nodiscard]] int StepsPerBar() const { return beatsPerBar * 4; }
    [[nodiscard]] double StepSeconds() const { return 60.0 / bpm / 4.0; }
    [[nodiscard]] int TotalBars() const {
        int bars = 0;
        for (const Section& s : sections)
            bars += s.bars;
        return bars;
    }
};

inline constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
inline constexpr std::array<int, 7> kDorian = {0, 2, 3, 5, 7, 9, 10};
inline constexpr std::array<int, 7> kMixolydian = {0, 2, 4, 5, 7, 9, 10};

}  // namespace songgen
