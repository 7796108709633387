/*
 * Holds the songs as plain data, one builder per song, gathered into a single list. Patterns are
 * step numbers within a bar, and progressions are scale degrees counted from zero, one chord per
 * bar. The composer reads these values directly, so step lists must ascend and stay inside the
 * bar. A new song needs its builder and an entry in the list.
 */
#include "SongBook.h"

namespace songgen {

namespace {

SongRecipe FirstSprout() {
    SongRecipe s;
    s.id = "first_sprout";
    s.title = "First Sprout";
    // Seeds the melody and the bass variations, so another value gives a different tune from the
    // same patterns.
    s.seed = 0x5EED0001;
    s.bpm = 92;
    s.tonic = 60;
    s.scale = kMajor;
    // Degrees count from zero, so in major this is I, vi, IV, V. Four chords also make the lead
    // phrases four bars long.
    s.progression = {0, 5, 3, 4};
    s.skeleton = {0, 4, 8, 12};
    s.kick = {0, 8};
    s.snare = {4, 12};
    s.hat = {0, 4, 8, 12};
    s.bass = {0, 8};
    s.chordHits = {0, 8};
    // Chance that each skeleton step other than 0 carries a melody note: here 1 + 3 * 0.55, about
    // 2.7 notes per motif bar.
    s.leadFill = 0.55;
    s.lead = LeadVoice::Pluck;
    s.chord = ChordVoice::EPiano;
    s.bassVoice = BassVoice::Sub;
    s.kit = Kit::Soft;
    s.reverb = 0.22f;
    // Each entry gives bars, layers, lead phrase and intensity. The eight-bar sections play their
    // four-bar phrase twice, and the song lasts 28 bars.
    s.sections = {{2, kChords | kHat, 0, 0.8f},
                  {8, kBand | kLead, 0, 0.9f},
                  {8, kAll, 1, 1.0f},
                  {8, kAll, 0, 1.0f},
                  {2, kChords | kLead, 0, 0.8f}};
    return s;
}

SongRecipe SunnyRows() {
    SongRecipe s;
    s.id = "sunny_rows";
    s.title = "Sunny Rows";
    s.seed = 0x5EED0002;
    s.bpm = 116;
    s.tonic = 55;
    s.scale = kMajor;
    // The second chord's root, MIDI 62, is folded down by octaves to 38 for the bass.
    s.progression = {0, 4, 5, 3};
    s.skeleton = {0, 4, 7, 12};
    s.kick = {0, 7};
    s.snare = {4, 12};
    s.hat = {0, 4, 7, 12};
    s.bass = {0, 7, 12};
    s.chordHits = {0, 7};
    s.leadFill = 0.7;
    s.lead = LeadVoice::Bell;
    s.chord = ChordVoice::Harp;
    s.bassVoice = BassVoice::Saw;
    s.kit = Kit::Tight;
    s.reverb = 0.18f;
    s.sections = {{2, kChords | kHat, 0, 0.8f}, {8, kBand | kLead, 0, 0.9f},
                  {8, kAll, 1, 1.0f},           {8, kBand | kLead, 0, 0.9f},
                  {8, kAll, 1, 1.0f},           {2, kChords | kKick, 0, 0.8f}};
    return s;
}

SongRecipe RainGarden() {
    SongRecipe s;
    s.id = "rain_garden";
    s.title = "Rain Garden";
    s.seed = 0x5EED0003;
    s.bpm = 82;
    s.tonic = 57;
    s.scale = kMinor;
    s.progression = {0, 5, 2, 6};
    // Adds a fourth note to each chord, which also gives the arpeggio pattern a real note for its
    // highest index.
    s.sevenths = true;
    // Eight possible places with a low fill of 0.4 average 1 + 7 * 0.4 = 3.8 notes per motif bar,
    // in a looser rhythm than a short skeleton would give.
    s.skeleton = {0, 2, 4, 6, 8, 10, 12, 14};
    s.kick = {0, 10};
    s.snare = {4, 12};
    s.hat = {2, 6, 10, 14};
    s.bass = {0, 6, 10};
    // A single hit lasts to the bar line, so the chords are held for the whole bar.
    s.chordHits = {0};
    s.leadFill = 0.4;
    s.lead = LeadVoice::Pluck;
    s.chord = ChordVoice::EPiano;
    s.bassVoice = BassVoice::Sub;
    s.kit = Kit::Soft;
    s.reverb = 0.3f;
    s.sections = {{2, kChords | kHat, 0, 0.8f},
                  {8, kBand | kLead, 0, 0.9f},
                  {8, kAll, 1, 1.0f},
                  {8, kAll, 0, 1.0f},
                  {2, kChords | kLead, 0, 0.8f}};
    return s;
}

SongRecipe BumblebeeRun() {
    SongRecipe s;
    s.id = "bumblebee_run";
    s.title = "Bumblebee Run";
    s.seed = 0x5EED0004;
    s.bpm = 160;
    s.tonic = 52;
    s.scale = kMinor;
    s.progression = {0, 6, 5, 6};
    s.skeleton = {0, 4, 8, 12};
    s.kick = {0, 4, 8, 12};
    s.snare = {4, 12};
    s.hat = {0, 4, 8, 12};
    // Three of these four notes may jump to the octave or the fifth; the one on step 0 stays on
    // the root.
    s.bass = {0, 4, 8, 12};
    s.chordHits = {0, 8};
    s.leadFill = 0.75;
    s.lead = LeadVoice::Square;
    s.chord = ChordVoice::Organ;
    s.bassVoice = BassVoice::Saw;
    s.kit = Kit::Big;
    s.reverb = 0.15f;
    // Each section is a multiple of four bars, so each begins on the first chord of the
    // progression.
    s.sections = {{4, kDrums | kBass, 0, 0.85f},
                  {8, kBand | kLead, 0, 0.95f},
                  {8, kAll, 1, 1.0f},
                  {4, kChords | kLead, 1, 0.85f},
                  {8, kAll, 0, 1.0f},
                  {8, kAll, 1, 1.0f},
                  {8, kAll, 1, 1.0f},
                  {4, kBand, 0, 0.9f}};
    return s;
}

SongRecipe MoonlitGreenhouse() {
    SongRecipe s;
    s.id = "moonlit_greenhouse";
    s.title = "Moonlit Greenhouse";
    s.seed = 0x5EED0005;
    s.bpm = 80;
    s.tonic = 53;
    s.scale = kMajor;
    s.progression = {0, 2, 5, 3};
    s.sevenths = true;
    s.skeleton = {0, 2, 4, 6, 8, 10, 12, 14};
    s.kick = {0, 10};
    s.snare = {8};
    s.bass = {0, 12};
    s.chordHits = {0};
    // Arpeggio notes last four steps but start two apart, so neighbours overlap and blur together.
    s.arp = {0, 2, 4, 6, 8, 10, 12, 14};
    s.leadFill = 0.35;
    s.lead = LeadVoice::Bell;
    s.chord = ChordVoice::Organ;
    s.bassVoice = BassVoice::Sub;
    s.kit = Kit::Soft;
    s.reverb = 0.35f;
    s.sections = {{4, kChords | kArp, 0, 0.8f},
                  {8, kChords | kArp | kBass | kLead, 0, 0.9f},
                  {8, kAll, 1, 1.0f},
                  {8, kAll, 0, 1.0f},
                  {4, kChords | kArp, 0, 0.8f}};
    return s;
}

SongRecipe CompostShuffle() {
    SongRecipe s;
    s.id = "compost_shuffle";
    s.title = "Compost Shuffle";
    s.seed = 0x5EED0006;
    s.bpm = 100;
    s.tonic = 50;
    s.scale = kDorian;
    s.progression = {0, 3, 0, 4};
    s.sevenths = true;
    // Uneven gaps of 3, 3, 4 and 3 steps make the shuffle. The other patterns pick from these same
    // steps, which keeps the parts locked together.
    s.skeleton = {0, 3, 6, 10, 13};
    s.kick = {0, 10};
    s.snare = {6, 13};
    s.hat = {3};
    s.bass = {0, 3, 6, 10, 13};
    // No hit on the downbeat: chords enter on step 3, leaving the start of the bar to kick and
    // bass.
    s.chordHits = {3, 10};
    s.leadFill = 0.55;
    s.lead = LeadVoice::Square;
    s.chord = ChordVoice::Organ;
    s.bassVoice = BassVoice::Pluck;
    s.kit = Kit::Tight;
    s.reverb = 0.14f;
    s.sections = {{2, kDrums | kBass, 0, 0.85f},
                  {8, kBand | kLead, 0, 0.95f},
                  {8, kAll, 1, 1.0f},
                  {4, kBass | kChords | kLead, 0, 0.85f},
                  {8, kAll, 0, 1.0f},
                  {2, kDrums | kBass, 0, 0.85f}};
    return s;
}

SongRecipe SprinklerWaltz() {
    SongRecipe s;
    s.id = "sprinkler_waltz";
    s.title = "Sprinkler Waltz";
    s.seed = 0x5EED0007;
    s.bpm = 138;
    // Shortens the bar to three beats, so the patterns here stop at step 8.
    s.beatsPerBar = 3;
    s.tonic = 58;
    s.scale = kMajor;
    // Eight chords stretch the lead phrases to eight bars: the two-bar motif is heard four times,
    // the second and fourth shifted by a degree. The 16-bar sections play the phrase twice.
    s.progression = {0, 3, 4, 0, 0, 5, 1, 4};
    s.skeleton = {0, 4, 8};
    s.kick = {0};
    s.snare = {4, 8};
    s.bass = {0};
    s.chordHits = {4, 8};
    s.leadFill = 0.7;
    s.lead = LeadVoice::Whistle;
    s.chord = ChordVoice::Harp;
    s.bassVoice = BassVoice::Pluck;
    s.kit = Kit::Soft;
    s.reverb = 0.25f;
    s.sections = {{4, kBass | kChords, 0, 0.8f},
                  {16, kBand | kLead, 0, 0.9f},
                  {16, kAll, 1, 1.0f},
                  {16, kAll, 0, 1.0f},
                  {4, kBass | kChords, 0, 0.8f}};
    return s;
}

SongRecipe ThunderBloom() {
    SongRecipe s;
    s.id = "thunder_bloom";
    s.title = "Thunder Bloom";
    s.seed = 0x5EED0008;
    s.bpm = 140;
    // The low tonic does not lower the melody: the lead's bottom degree becomes 17 * 7 / 12 + 1 =
    // 10, which is F4 again.
    s.tonic = 48;
    s.scale = kMinor;
    s.progression = {0, 5, 3, 6};
    // With three steps, the closing bar of a phrase can hold notes on 0 and 6 but drops the one on
    // 12.
    s.skeleton = {0, 6, 12};
    s.kick = {0, 6};
    s.snare = {12};
    s.hat = {0, 6, 12};
    s.bass = {0, 6, 12};
    s.chordHits = {0};
    s.leadFill = 0.8;
    s.lead = LeadVoice::Square;
    s.chord = ChordVoice::Organ;
    s.bassVoice = BassVoice::Saw;
    s.kit = Kit::Big;
    s.reverb = 0.2f;
    s.sections = {{4, kChords | kKick, 0, 0.85f},
                  {8, kBand | kLead, 0, 0.95f},
                  {8, kAll, 1, 1.0f},
                  {4, kChords | kLead, 1, 0.85f},
                  {8, kAll, 0, 1.0f},
                  {8, kAll, 1, 1.0f},
                  {4, kBand, 0, 0.9f}};
    return s;
}

}  // namespace

const std::vector<SongRecipe>& SongBook() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference. The songs keep the order listed here.
    static const std::vector<SongRecipe> book = {
        FirstSprout(),       SunnyRows(),      RainGarden(),     BumblebeeRun(),
        MoonlitGreenhouse(), CompostShuffle(), SprinklerWaltz(), ThunderBloom()};
    return book;
}

}  // namespace songgen
