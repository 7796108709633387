/*
 * Expands a recipe into timed note events, bar by bar through its sections. Two lead phrases are
 * generated first, then each bar adds the layers its section switches on, with pitches worked out
 * as scale degrees and turned into MIDI notes at the end. A single seeded generator feeds the
 * phrases and then the bass, so adding, removing or moving a draw changes everything drawn after
 * it. The chord centre carries over from bar to bar and also places the arpeggio. Events are
 * gathered layer by layer and sorted by start at the end.
 */
#include "Composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Rng.h"

namespace songgen {

std::string_view PartName(Part part) {
    switch (part) {
        case Part::Kick:
            return "kick";
        case Part::Snare:
            return "snare";
        case Part::Hat:
            return "hat";
        case Part::Bass:
            return "bass";
        case Part::Chord:
            return "chord";
        case Part::Lead:
            return "lead";
        case Part::Arp:
            return "arp";
    }
    return "?";
}

// Notes that start together, such as those of a chord, give one onset. The starts are sorted here
// because unique only drops neighbouring duplicates, so the result does not depend on the order of
// events.
std::vector<double> Score::OnsetSeconds() const {
    std::vector<long> starts;
    starts.reserve(events.size());
    for (const NoteEvent& e : events)
        starts.push_back(e.startSample);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<double> seconds;
    seconds.reserve(starts.size());
    for (long s : starts)
        seconds.push_back(Seconds(s));
    return seconds;
}

namespace {

// Rounds toward minus infinity for a positive b, where plain division would round toward zero: -1
// / 7 gives -1 and -8 / 7 gives -2.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// MIDI note of a scale degree counted from the tonic; degrees past 6 climb octaves.
int DegreeToMidi(const SongRecipe& recipe, int degree) {
    // Flooring keeps the scale index within 0 to 6 for negative degrees too: degree -1 becomes
    // octave -1, index 6, and degree 9 becomes octave 1, index 2. The scale must therefore hold
    // seven entries.
    const int octave = FloorDiv(degree, 7);
    return recipe.tonic + 12 * octave + recipe.scale[static_cast<std::size_t>(degree - 7 * octave)];
}

// Bass notes between C2 and C3.
int BassRange(int midi) {
    // Both ends are inclusive, so 48 stays while 50 drops to 38.
    while (midi > 48)
        midi -= 12;
    while (midi < 36)
        midi += 12;
    return midi;
}

bool Has(const std::vector<int>& steps, int step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

std::vector<int> ChordDegrees(const SongRecipe& recipe, int root) {
    // Stacked thirds within the scale: every second degree from the root, so the chord's quality
    // follows from the scale.
    std::vector<int> degrees = {root, root + 2, root + 4};
    if (recipe.sevenths)
        degrees.push_back(root + 6);
    return degrees;
}

bool IsChordTone(const SongRecipe& recipe, int degree, int root) {
    for (int d : ChordDegrees(recipe, root)) {
        // Compares degrees regardless of octave. The second modulo lifts negative remainders into
        // 0 to 6, so degree -3 matches degree 4.
        if (((degree - d) % 7 + 7) % 7 == 0)
            return true;
    }
    return false;
}

// Close voicing of a chord whose centre is nearest to `centre` (MIDI).
std::vector<int> VoiceChord(const SongRecipe& recipe, int root, double centre) {
    std::vector<int> best;
    double bestDistance = 1e9;
    // Tries every inversion up to eight steps either way; for a triad, three steps move the whole
    // chord an octave. With notes 60, 64, 67 and centre 62, root position (mean 63.67) beats one
    // step down (mean 59.67).
    for (int inversion = -8; inversion <= 8; ++inversion) {
        std::vector<int> notes;
        for (int d : ChordDegrees(recipe, root))
            notes.push_back(DegreeToMidi(recipe, d));
        // Rotate by inversions: move the lowest note up an octave, or the highest down.
        std::sort(notes.begin(), notes.end());
        for (int i = 0; i < std::abs(inversion); ++i) {
            if (inversion > 0) {
                notes.front() += 12;
            } else {
                notes.back() -= 12;
            }
            std::sort(notes.begin(), notes.end());
        }
        double mean = 0.0;
        for (int n : notes)
            mean += n;
        mean /= static_cast<double>(notes.size());
        const double distance = std::abs(mean - centre);
        // The strict comparison lets the lower inversion win a tie. The notes come back in
        // ascending order, which the arpeggio relies on.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = notes;
        }
    }
    return best;
}

struct PhraseNote {
    int bar = 0;
    int step = 0;
    int degree = 0;
    float velocity = 1.0f;
};

int ClosestChordTone(const SongRecipe& recipe, int degree, int root) {
    // Nearest degree first, with the lower one winning a tie: degree 5 over root 0 tries 5, then
    // settles on 4.
    for (int offset : {0, -1, 1, -2, 2, -3, 3}) {
        if (IsChordTone(recipe, degree + offset, root))
            return degree + offset;
    }
    return degree;
}

// A phrase of `bars` bars: a two-bar motif stated, answered, and closed on a chord tone.
std::vector<PhraseNote> MakePhrase(const SongRecipe& recipe, Rng& rng, int bars) {
    // The lead sits between about F4 and C6 whatever the key.
    const int kLow = (65 - recipe.tonic) * 7 / 12 + 1;
    // With tonic 60 the low bound is 35 / 12 + 1 = 3, which is F4 in a major scale, and the high
    // bound is degree 12, A5.
    const int kHigh = kLow + 9;
    std::vector<PhraseNote> motif;
    int degree = kLow + 2 + rng.Below(3);
    for (int bar = 0; bar < 2; ++bar) {
        for (int step : recipe.skeleton) {
            const bool downbeat = step == 0;
            // The downbeat is kept without a draw, so each motif bar has a note there as long as
            // the skeleton contains step 0.
            if (!downbeat && !rng.Chance(recipe.leadFill))
                continue;
            // Seven moves in ten go one or two degrees; the others leap three. The walk carries on
            // into the motif's second bar.
            const int move = rng.Chance(0.7) ? (rng.Chance(0.5) ? 1 : -1) * (1 + rng.Below(2))
                                             : (rng.Chance(0.5) ? 3 : -3);
            degree += move;
            // A nudge back, not a clamp: a leap from kLow to kLow - 3 ends at kLow - 1, so a note
            // can sit slightly outside the range.
            if (degree < kLow)
                degree += 2;
            if (degree > kHigh)
                degree -= 2;
            motif.push_back({bar, step, degree, downbeat ? 1.0f : 0.85f + 0.1f * rng.Bipolar()});
        }
    }
    std::vector<PhraseNote> phrase;
    const std::size_t cycle = recipe.progression.size();
    for (int start = 0; start < bars; start += 2) {
        const bool last = start + 2 >= bars;
        // Every second statement moves up or down one degree as the answer. In an eight-bar
        // phrase, those are the ones starting at bars 2 and 6.
        const int shift = (start / 2) % 2 == 1 ? (rng.Chance(0.5) ? 1 : -1) : 0;
        for (const PhraseNote& m : motif) {
            PhraseNote n = m;
            n.bar = start + m.bar;
            // In the closing bar only the first two skeleton steps can remain: with {0, 4, 8, 12},
            // notes on 8 and 12 are dropped. A one-step skeleton fails the earlier test, so
            // skeleton[1] is not read.
            if (last && m.bar == 1 && m.step > recipe.skeleton.front() &&
                n.step != recipe.skeleton[1])
                continue;  // the phrase ends on a held note
            n.degree = m.degree + shift;
            const int root = recipe.progression[static_cast<std::size_t>(n.bar) % cycle];
            // Snapping comes after the shift, which could otherwise push a downbeat or closing
            // note off its chord.
            if (n.step == 0 || (last && m.bar == 1))
                n.degree = ClosestChordTone(recipe, n.degree, root);
            phrase.push_back(n);
        }
    }
    return phrase;
}

}  // namespace

Score Compose(const SongRecipe& recipe, int sampleRate) {
    Score score;
    score.sampleRate = sampleRate;
    Rng rng(recipe.seed);
    const double stepSeconds = recipe.StepSeconds();
    const int stepsPerBar = recipe.StepsPerBar();
    const double barSeconds = stepSeconds * stepsPerBar;
    const int phraseBars = std::max<int>(4, static_cast<int>(recipe.progression.size()));
    // Both phrases are drawn before any bar is laid out, so changing the sections leaves the
    // melodies as they were.
    const std::vector<std::vector<PhraseNote>> phrases = {MakePhrase(recipe, rng, phraseBars),
                                                          MakePhrase(recipe, rng, phraseBars)};
    auto sampleAt = [&](int bar, int step) {
        // Each position is rounded from the song's start rather than added up step by step, so
        // rounding errors do not build into drift.
        return std::lround((bar * stepsPerBar + step) * stepSeconds * sampleRate);
    };
    auto add = [&](Part part, int bar, int step, double lengthSeconds, int midi, float velocity) {
        score.events.push_back({part, sampleAt(bar, step), lengthSeconds, midi, velocity});
    };
    // Length from a step to the next step of `steps` (or the bar's end).
    auto untilNext = [&](const std::vector<int>& steps, int step) {
        // Expects ascending steps. With {0, 6, 10} in a 16-step bar, step 6 lasts four steps and
        // step 10 lasts six, up to the bar line.
        int next = stepsPerBar;
        for (int s : steps) {
            if (s > step) {
                next = s;
                break;
            }
        }
        return (next - step) * stepSeconds;
    };

    constexpr double kChordHome = 62.0;  // chords hover around D4
    double chordCentre = kChordHome;
    int bar = 0;
    for (const Section& section : recipe.sections) {
        for (int i = 0; i < section.bars; ++i, ++bar) {
            const int root =
                recipe.progression[static_cast<std::size_t>(bar) % recipe.progression.size()];
            const float level = section.intensity;
            const bool lastBarOfSection = i == section.bars - 1;
            if (section.layers & kKick) {
                for (int step : recipe.kick)
                    add(Part::Kick, bar, step, 0.3, 36, level * (step == 0 ? 1.0f : 0.85f));
            }
            if (section.layers & kSnare) {
                for (int step : recipe.snare)
                    add(Part::Snare, bar, step, 0.2, 38, level * 0.9f);
                // A fill into the next section on the second half of its last bar.
                if (lastBarOfSection && section.bars >= 4) {
                    // Only skeleton steps without a regular snare are added: in a 16-step bar,
                    // skeleton {0, 4, 8, 12} with snare {4, 12} gains a hit on 8.
                    for (int step : recipe.skeleton) {
                        if (step >= stepsPerBar / 2 && !Has(recipe.snare, step))
                            add(Part::Snare, bar, step, 0.15, 38, level * 0.7f);
                    }
                }
            }
            if (section.layers & kHat) {
                for (int step : recipe.hat)
                    add(Part::Hat, bar, step, 0.05, 42, level * (step % 8 == 0 ? 0.8f : 0.65f));
            }
            if (section.layers & kBass) {
                const int rootMidi = BassRange(DegreeToMidi(recipe, root));
                for (int step : recipe.bass) {
                    int midi = rootMidi;
                    if (step != 0) {
                        // Off the downbeat, a fifth of the notes jump an octave above the root and
                        // a further 15% take the chord's fifth; the downbeat keeps the root and
                        // uses no draw.
                        const double r = rng.Unit();
                        if (r < 0.2) {
                            midi += 12;
                        } else if (r < 0.35) {
                            midi = BassRange(DegreeToMidi(recipe, root + 4));
                        }
                    }
                    add(Part::Bass, bar, step, untilNext(recipe.bass, step) * 0.85, midi,
                        level * (step == 0 ? 1.0f : 0.85f));
                }
            }
            if (section.layers & kChords) {
                // Aiming halfway between the running centre and home keeps the voicings from
                // wandering off. From a centre of 62, a chord with mean 65 moves it to 62.9, so
                // the next target is 62.45.
                const std::vector<int> voicing =
                    VoiceChord(recipe, root, 0.5 * (chordCentre + kChordHome));
                double mean = 0.0;
                for (int n : voicing)
                    mean += n;
                chordCentre =
                    0.7 * chordCentre + 0.3 * (mean / static_cast<double>(voicing.size()));
                for (int step : recipe.chordHits) {
                    const double length = untilNext(recipe.chordHits, step);
                    for (int n : voicing)
                        add(Part::Chord, bar, step, length, n, level * 0.8f);
                }
            }
            if (section.layers & kArp) {
                // Runs after the chord layer, so it sits seven semitones above the centre this
                // bar's chord has just updated. Without chords, the centre keeps its last value.
                const std::vector<int> voicing = VoiceChord(recipe, root, chordCentre + 7.0);
                std::size_t k = 0;
                static constexpr int kPattern[] = {0, 1, 2, 1, 2, 3, 2, 1};
                for (int step : recipe.arp) {
                    const std::size_t idx = static_cast<std::size_t>(kPattern[k++ % 8]);
                    // The pattern reaches index 3, which a triad lacks; its lowest note an octave
                    // up stands in.
                    const int note = idx < voicing.size() ? voicing[idx] : voicing.front() + 12;
                    add(Part::Arp, bar, step, 2.0 * stepSeconds * 2.0, note,
                        level * (step % 4 == 0 ? 0.75f : 0.6f));
                }
            }
            if (section.layers & kLead) {
                const auto& phrase =
                    phrases[static_cast<std::size_t>(section.phrase) % phrases.size()];
                // Counted from the section's start, so each section begins its phrase afresh and a
                // longer section repeats it.
                const int phraseBar = i % phraseBars;
                for (std::size_t n = 0; n < phrase.size(); ++n) {
                    const PhraseNote& note = phrase[n];
                    if (note.bar != phraseBar)
                        continue;
                    double length = 0.0;
                    if (n + 1 < phrase.size()) {
                        const int next = phrase[n + 1].bar * stepsPerBar + phrase[n + 1].step;
                        length = (next - (note.bar * stepsPerBar + note.step)) * stepSeconds;
                    } else {
                        length = (phraseBars * stepsPerBar - (note.bar * stepsPerBar + note.step)) *
                                 stepSeconds;
                    }
                    // The 0.9 leaves a small gap before the next note, and the cap keeps a note
                    // followed by a long rest to one bar.
                    length = std::min(length * 0.9, barSeconds);
                    add(Part::Lead, bar, note.step, length, DegreeToMidi(recipe, note.degree),
                        level * note.velocity);
                }
            }
        }
    }
    score.lengthSamples = std::lround(bar * barSeconds * sampleRate);
    // The stable sort keeps simultaneous events in the order the layers added them.
    std::stable_sort(
        score.events.begin(), score.events.end(),
        [](const NoteEvent& a, const NoteEvent& b) { return a.startSample < b.startSample; });
    return score;
}

}  // namespace songgen
