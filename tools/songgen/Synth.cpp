/*
 * Turns a score into a finished stereo loop. Voices picks an instrument from the event's part and
 * the recipe's voice settings and returns mono samples, which Render weights with the gain, pan
 * and reverb send from Place and adds to the mix. The steps after the last note depend on their
 * order: reverb, folding the tail, cutting to loop length, measuring, scaling, limiting. All noise
 * comes from one generator seeded by the recipe, so the order of events affects the sound.
 * Oscillator phases are counted in cycles, not radians.
 */
#include "Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Reverb.h"
#include "Rng.h"
#include "cli/StopSignal.h"

namespace songgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Equal temperament around note 69 at 440 Hz: twelve semitones double the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
double Hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Sine by table lookup: the synthesis runs in every clean build, sanitizers included.
class SineTable {
public:
    SineTable() {
        for (std::size_t i = 0; i <= kSize; ++i)
            _table[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
    }
    // phase in cycles; any real value.
    [[nodiscard]] float operator()(double phase) const {
        // Only the fractional part of the phase matters, so callers let it grow and pass multiples
        // of it for harmonics. Phase 1.25 wraps to 0.25, lands on entry 1024 of 4096 and gives 1.
        const double wrapped = phase - std::floor(phase);
        const double position = wrapped * kSize;
        const auto index = static_cast<std::size_t>(position);
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        return _table[index] + (_table[index + 1] - _table[index]) * fraction;
    }

private:
    static constexpr std::size_t kSize = 4096;
    // The extra entry repeats the start of the cycle, so interpolation from entry 4095 can read
    // its neighbour without wrapping.
    std::array<float, kSize + 1> _table{};
};

// The table is filled once, on the first call, and shared by all voices.
const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// One-pole filter whose state y carries over from sample to sample. With the default a of 1, Low
// passes its input through unchanged. Low and High both advance y, so an instance should serve one
// signal and be called once per sample.
struct OnePole {
    float a = 1.0f;
    float y = 0.0f;
    // Changes the coefficient but leaves y alone, so a cutoff can sweep during a note without a
    // jump. For example, 6000 Hz at a rate of 44100 gives a of about 0.57.
    void SetCutoff(double hz, int sampleRate) {
        a = static_cast<float>(1.0 - std::exp(-kTwoPi * hz / sampleRate));
    }
    float Low(float x) {
        y += a * (x - y);
        return y;
    }
    float High(float x) { return x - Low(x); }
};

// Linear attack, exponential fall to a sustain level, linear release after the note's length.
float Envelope(double t, double attack, double decay, double sustain, double length,
               double release) {
    // Both branches give 1 at t equal to attack, so the curve has no step there. With attack
    // 0.004, decay 0.25 and sustain 0.75, the level at 0.254 s is 0.75 + 0.25 * 0.368, about 0.84.
    double v =
        t < attack ? t / attack : sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    // The release multiplies whatever level has been reached, so a note that ends during its
    // attack fades from there. The clamp holds the result at zero for callers whose buffer
    // outlasts the release, such as the plucked bass.
    if (t > length)
        v *= std::max(0.0, 1.0 - (t - length) / release);
    return static_cast<float>(v);
}

// Sawtooth with its jump smoothed over one sample on either side, which reduces aliasing. dt is
// the phase step per sample and must stay below 0.5 so the two corrected ranges don't overlap. At
// t = 0 the ramp's -1 is corrected to 0, and just below t = 1 its value near 1 is also brought to
// about 0, so the two sides meet.
float PolyBlepSaw(double phase, double dt) {
    double t = phase - std::floor(phase);
    double v = 2.0 * t - 1.0;
    if (t < dt) {
        const double x = t / dt;
        v -= x + x - x * x - 1.0;
    } else if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        v -= x * x + x + x + 1.0;
    }
    return static_cast<float>(v);
}

class Voices {
public:
    // Keeps a reference to the recipe, which must outlive this object. The generator runs on from
    // note to note, so adding or moving a noisy note changes the noise in the ones after it.
    Voices(const SongRecipe& recipe, int sampleRate)
        : _recipe(recipe), _sr(sampleRate), _rng(recipe.seed ^ 0xA5A5A5A5ULL) {}

    // One mono note. The vector's length is the note's whole sounding time, release included;
    // its last milliseconds fade out so that no note ends in a click.
    std::vector<float> Note(const NoteEvent& e) {
        std::vector<float> note = Voice(e);
        // The fade covers 10 ms, or the whole note if that is shorter. Counting i from the end
        // multiplies the very last sample by 0; an empty note skips the loop.
        const std::size_t fade = std::min(note.size(), static_cast<std::size_t>(0.01 * _sr));
        for (std::size_t i = 0; i < fade; ++i)
            note[note.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        return note;
    }

private:
    std::vector<float> Voice(const NoteEvent& e) {
        switch (e.part) {
            case Part::Kick:
                return Kick(e.velocity);
            case Part::Snare:
                return Snare(e.velocity);
            case Part::Hat:
                return Hat(e.velocity);
            case Part::Bass:
                return Bass(e);
            case Part::Chord:
                return Chord(e);
            case Part::Lead:
                return Lead(e);
            case Part::Arp:
                return Pluck(Hz(e.midi), e.lengthSeconds, 1.2, 0.45f, e.velocity);
        }
        // Reached only for a value outside the enum; Note and Render both cope with the empty
        // vector.
        return {};
    }

    // The added sample keeps the buffer from being empty at zero seconds; half a second at 44100
    // Hz gives 22051 samples.
    std::vector<float> Buffer(double seconds) const {
        return std::vector<float>(static_cast<std::size_t>(seconds * _sr) + 1, 0.0f);
    }
    double T(std::size_t i) const { return static_cast<double>(i) / _sr; }

    // A sine whose pitch drops from fStart to fEnd, plus a very short burst of filtered noise for
    // the beater. Its length is fixed by the kit, and the event's own length is not used.
    std::vector<float> Kick(float velocity) {
        const bool big = _recipe.kit == Kit::Big;
        const bool soft = _recipe.kit == Kit::Soft;
        const double fStart = big ? 190.0 : 160.0;
        const double fEnd = big ? 46.0 : 52.0;
        const double decay = big ? 0.2 : (soft ? 0.16 : 0.12);
        std::vector<float> out = Buffer(big ? 0.6 : 0.45);
        OnePole click;
        click.SetCutoff(soft ? 2500.0 : 6000.0, _sr);
        double phase = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            // The phase is summed step by step because the frequency changes; multiplying the
            // current frequency by t would give a wrong pitch. A big kick starts at 190 Hz and is
            // at about 99 Hz after 35 ms.
            phase += (fEnd + (fStart - fEnd) * std::exp(-t / 0.035)) / _sr;
            float v = Sine()(phase) * static_cast<float>(std::exp(-t / decay));
            v += click.Low(_rng.Bipolar()) * static_cast<float>(std::exp(-t / 0.003)) * 0.6f;
            // Dividing by tanh(1.8) maps an input of 1 back to 1, so the saturation thickens the
            // sound without raising that level. Velocity is applied afterwards and therefore
            // doesn't change the amount of distortion.
            if (big)
                v = std::tanh(1.8f * v) / std::tanh(1.8f);
            out[i] = v * velocity;
        }
        return out;
    }

    // Mixes a short tone gliding from 220 to 180 Hz with noise that is high-passed and then
    // low-passed. The noise outlasts the tone, and the kit sets its decay and its band.
    std::vector<float> Snare(float velocity) {
        const bool soft = _recipe.kit == Kit::Soft;
        const bool big = _recipe.kit == Kit::Big;
        const double noiseDecay = big ? 0.16 : (soft ? 0.07 : 0.1);
        std::vector<float> out = Buffer(big ? 0.5 : 0.3);
        OnePole high;
        high.SetCutoff(soft ? 900.0 : 1500.0, _sr);
        OnePole low;
        low.SetCutoff(soft ? 5000.0 : 9000.0, _sr);
        double phase = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            phase += (180.0 + 40.0 * std::exp(-t / 0.01)) / _sr;
            const float tone = Sine()(phase) * static_cast<float>(std::exp(-t / 0.045)) * 0.6f;
            const float noise =
                low.Low(high.High(_rng.Bipolar())) * static_cast<float>(std::exp(-t / noiseDecay));
            out[i] = (tone + noise * (soft ? 0.8f : 1.0f)) * velocity;
        }
        return out;
    }

    // Two high-pass stages in series cut the low end of the noise more steeply than one would.
    // Each needs its own filter state, hence h1 and h2.
    std::vector<float> Hat(float velocity) {
        std::vector<float> out = Buffer(0.12);
        OnePole h1;
        OnePole h2;
        const double cutoff = _recipe.kit == Kit::Soft ? 5000.0 : 7000.0;
        h1.SetCutoff(cutoff, _sr);
        h2.SetCutoff(cutoff, _sr);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            out[i] = h2.High(h1.High(_rng.Bipolar())) * static_cast<float>(std::exp(-t / 0.028)) *
                     velocity;
        }
        return out;
    }

    // Karplus-Strong string: a noise burst circulating in a damped delay line.
    std::vector<float> Pluck(double hz, double length, double ringSeconds, float brightness,
                             float velocity) {
        const double release = 0.12;
        std::vector<float> out = Buffer(length + release);
        // The lower bound of 2 guarantees that the averaging below always has a neighbour other
        // than the current sample.
        const auto period = static_cast<std::size_t>(std::max(2.0, std::round(_sr / hz - 0.5)));
        std::vector<float> line(period);
        OnePole colour;
        // Brightness shapes only the initial burst: 0.35 gives a cutoff of 3650 Hz and 0.8 gives
        // 7700 Hz.
        colour.SetCutoff(500.0 + 9000.0 * brightness, _sr);
        for (float& s : line)
            s = colour.Low(_rng.Bipolar());
        // Loss is applied once per trip round the line, and is chosen so that after ringSeconds
        // these factors multiply to 0.001, a drop of 60 dB. With a period of 100, a ring of 1.2 s
        // and a rate of 44100 it is about 0.987. The averaging takes further energy, most of it
        // from the high harmonics.
        const float loss = static_cast<float>(
            std::exp(std::log(0.001) * static_cast<double>(period) / (_sr * ringSeconds)));
        std::size_t index = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float current = line[index];
            const std::size_t next = index + 1 == period ? 0 : index + 1;
            line[index] = loss * 0.5f * (current + line[next]);
            index = next;
            const double t = T(i);
            // The buffer ends at length + release, so this ramp arrives at about zero on its last
            // samples.
            const float fade = t > length ? static_cast<float>(1.0 - (t - length) / release) : 1.0f;
            out[i] = current * fade * velocity * 1.6f;
        }
        return out;
    }

    // The plucked voice lays a sine under a string; the other two share the loop below and differ
    // only in the waveform.
    std::vector<float> Bass(const NoteEvent& e) {
        const double hz = Hz(e.midi);
        const double release = 0.06;
        if (_recipe.bassVoice == BassVoice::Pluck) {
            std::vector<float> string = Pluck(hz, e.lengthSeconds, 0.9, 0.5f, e.velocity);
            double phase = 0.0;
            for (std::size_t i = 0; i < string.size(); ++i) {
                phase += hz / _sr;
                // The string rings 0.12 s past the note while this sine releases in 0.06 s, so the
                // end of the buffer holds the string alone.
                string[i] = 0.6f * string[i] +
                            0.55f * Sine()(phase) *
                                Envelope(T(i), 0.004, 0.3, 0.6, e.lengthSeconds, release) *
                                e.velocity;
            }
            return string;
        }
        std::vector<float> out = Buffer(e.lengthSeconds + release);
        OnePole f1;
        OnePole f2;
        double phase = 0.0;
        const double dt = hz / _sr;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            phase += dt;
            const float env = Envelope(t, 0.004, 0.25, 0.75, e.lengthSeconds, release);
            float v = 0.0f;
            if (_recipe.bassVoice == BassVoice::Sub) {
                // The extra harmonics fade within a few tens of milliseconds, giving the sub bass
                // an audible attack before it settles to a nearly pure tone.
                const float bite = static_cast<float>(std::exp(-t / 0.05));
                v = Sine()(phase) + (0.25f + 0.35f * bite) * Sine()(2.0 * phase) +
                    0.25f * bite * Sine()(3.0 * phase);
            } else {
                // The filter closes from 220 + 2600 * velocity towards 220 Hz, so harder notes
                // start brighter. At velocity 1 it opens at 2820 Hz and is near 1176 Hz after 70
                // ms. The plain sine added below bypasses the filter and keeps the fundamental
                // strong.
                const double cutoff = 220.0 + 2600.0 * std::exp(-t / 0.07) * e.velocity;
                f1.SetCutoff(cutoff, _sr);
                f2.SetCutoff(cutoff, _sr);
                v = f2.Low(f1.Low(PolyBlepSaw(phase, dt))) * 1.4f + 0.6f * Sine()(phase);
            }
            out[i] = v * env * e.velocity * 0.8f;
        }
        return out;
    }

    // Renders a single chord tone, since each event carries one MIDI note. Harp and electric piano
    // return from the switch, and the organ breaks out of it to the loop below.
    std::vector<float> Chord(const NoteEvent& e) {
        const double hz = Hz(e.midi);
        switch (_recipe.chord) {
            case ChordVoice::Harp:
                return Pluck(hz, e.lengthSeconds, 2.2, 0.35f, e.velocity);
            case ChordVoice::EPiano:
                return EPiano(hz, e.lengthSeconds, e.velocity);
            case ChordVoice::Organ:
                break;
        }
        const double release = 0.2;
        std::vector<float> out = Buffer(e.lengthSeconds + release);
        double phase = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            phase += hz / _sr;
            const float env = Envelope(t, 0.006, 0.35, 0.55, e.lengthSeconds, release);
            const float click = static_cast<float>(std::exp(-t / 0.03));
            // The tremolo runs on time since the note's start, so chord tones struck together
            // swell together, by 8 percent either way.
            const float tremolo = 1.0f + 0.08f * Sine()(5.0 * t);
            const float v = Sine()(phase) + 0.5f * Sine()(2.0 * phase) +
                            (0.2f + 0.5f * click) * Sine()(3.0 * phase) +
                            0.3f * click * Sine()(4.0 * phase);
            out[i] = v * env * tremolo * e.velocity * 0.55f;
        }
        return out;
    }

    // Two-operator FM with a decaying index: the bark of an electric piano.
    std::vector<float> EPiano(double hz, double length, float velocity) {
        const double release = 0.25;
        std::vector<float> out = Buffer(length + release);
        double carrier = 0.0;
        double tine = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            carrier += hz / _sr;
            tine += 14.0 * hz / _sr;
            // Velocity feeds the modulation index as well as the volume, so harder notes are also
            // brighter. At velocity 1 the index falls from 1.85 towards 0.25.
            const double index = 0.25 + 1.6 * velocity * std::exp(-t / 0.18);
            const float modulator = Sine()(carrier) * static_cast<float>(index);
            // The carrier's own phase also drives the modulator, a 1:1 ratio that keeps the
            // overtones harmonic. The index is in radians, so dividing by two pi converts it to
            // cycles.
            float v = Sine()(carrier + modulator / kTwoPi * 1.0);
            v += 0.12f * Sine()(tine) * static_cast<float>(std::exp(-t / 0.02));
            out[i] = v * Envelope(t, 0.002, 0.9, 0.25, length, release) * velocity;
        }
        return out;
    }

    // The plucked lead returns early, so its case in the loop exists only to complete the switch.
    // The other voices share vibrato, release and velocity scaling.
    std::vector<float> Lead(const NoteEvent& e) {
        const double hz = Hz(e.midi);
        if (_recipe.lead == LeadVoice::Pluck)
            return Pluck(hz, e.lengthSeconds, 1.4, 0.8f, e.velocity);
        const double release = 0.1;
        std::vector<float> out = Buffer(e.lengthSeconds + release);
        double phase = 0.0;
        double modPhase = 0.0;
        OnePole breath;
        breath.SetCutoff(3000.0, _sr);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = T(i);
            // Vibrato waits 0.18 s and then deepens over 0.2 s to 0.4 percent, about 7 cents.
            // Because its depth starts from zero, the pitch doesn't jump when it sets in, and
            // short notes stay steady.
            const double vibrato =
                t > 0.18 ? 0.004 * std::min(1.0, (t - 0.18) / 0.2) * std::sin(kTwoPi * 5.5 * t)
                         : 0.0;
            phase += hz * (1.0 + vibrato) / _sr;
            float v = 0.0f;
            switch (_recipe.lead) {
                case LeadVoice::Bell: {
                    // The ratio of 3.5 is not a whole number, so the sidebands fall off the
                    // harmonic series, which gives the metallic colour.
                    modPhase += 3.5 * hz / _sr;
                    const double index = 1.4 * std::exp(-t / 0.25);
                    v = Sine()(phase + index * Sine()(modPhase) / kTwoPi * 2.0) *
                        static_cast<float>(std::exp(-t / 0.9));
                    break;
                }
                case LeadVoice::Square: {
                    // Sums only the odd harmonics 1 to 9 at strength 1/h, so the spectrum ends at
                    // nine times the pitch, unlike a hard-edged square.
                    for (int h = 1; h <= 9; h += 2)
                        v += Sine()(h * phase) / static_cast<float>(h);
                    // A length of 1e9 keeps Envelope from ever starting its release; the shared
                    // fade after the switch does that job, and two fades would multiply.
                    v *= 0.9f * Envelope(t, 0.003, 0.2, 0.65, 1e9, 1.0);
                    break;
                }
                case LeadVoice::Whistle: {
                    const float chiff = static_cast<float>(std::exp(-t / 0.02));
                    v = (Sine()(phase) + 0.15f * Sine()(2.0 * phase)) *
                            Envelope(t, 0.006, 0.3, 0.7, 1e9, 1.0) +
                        0.5f * chiff * breath.Low(_rng.Bipolar());
                    break;
                }
                case LeadVoice::Pluck:
                    break;
            }
            if (t > e.lengthSeconds)
                v *= static_cast<float>(std::max(0.0, 1.0 - (t - e.lengthSeconds) / release));
            out[i] = v * e.velocity;
        }
        return out;
    }

    const SongRecipe& _recipe;
    int _sr;
    Rng _rng;
};

// The send is relative to gain: Render multiplies the two, so a louder part also feeds the reverb
// more.
struct Placement {
    float gain;
    float pan;  // -1 left .. 1 right
    float send;
};

Placement PlaceDefault(Part part, int midi) {
    switch (part) {
        case Part::Kick:
            return {0.9f, 0.0f, 0.04f};
        case Part::Snare:
            return {0.5f, 0.05f, 0.3f};
        case Part::Hat:
            return {0.16f, 0.35f, 0.15f};
        case Part::Bass:
            return {0.55f, 0.0f, 0.0f};
        case Part::Chord:
            // Spreads chord tones by pitch over five positions from -0.3 to 0.3. Notes 60, 64 and
            // 67 go to -0.3, 0.3 and 0.
            return {0.17f, static_cast<float>((midi % 5) - 2) * 0.15f, 0.55f};
        case Part::Lead:
            return {0.33f, -0.1f, 0.45f};
        case Part::Arp:
            return {0.16f, -0.35f, 0.6f};
    }
    return {0.0f, 0.0f, 0.0f};
}

}  // namespace

// Follows the ITU-R BS.1770 measure. length must not exceed the size of either channel. Silence or
// a zero length returns minus infinity, which a caller has to test for before computing a gain.
double KWeightedLoudness(const StereoBuffer& mix, std::size_t length) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        double Run(double x) {
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    const double rate = mix.sampleRate;
    // Coefficients are derived from the sample rate, so the filter keeps its shape at any
    // supported rate. They are already divided by a0, which is why Run has no such term.
    auto shelf = [rate] {
        constexpr double kGainDb = 3.999843853973347;
        constexpr double kHz = 1681.974450955533;
        constexpr double kQ = 0.7071752369554196;
        const double k = std::tan(std::numbers::pi * kHz / rate);
        const double vh = std::pow(10.0, kGainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / kQ + k * k;
        return Biquad{(vh + vb * k / kQ + k * k) / a0, 2.0 * (k * k - vh) / a0,
                      (vh - vb * k / kQ + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                      (1.0 - k / kQ + k * k) / a0};
    };
    auto highPass = [rate] {
        constexpr double kHz = 38.13547087602444;
        constexpr double kQ = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * kHz / rate);
        const double a0 = 1.0 + k / kQ + k * k;
        return Biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / kQ + k * k) / a0};
    };
    double sum = 0.0;
    for (const std::vector<float>* channel : {&mix.left, &mix.right}) {
        // Each channel gets fresh filters, so nothing left over from the left channel leaks into
        // the right one.
        Biquad a = shelf();
        Biquad b = highPass();
        for (std::size_t i = 0; i < length; ++i) {
            const double y = b.Run(a.Run((*channel)[i]));
            sum += y * y;
        }
    }
    const double meanSquare = sum / static_cast<double>(std::max<std::size_t>(1, length));
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -HUGE_VAL;
}

namespace {

// Voices differ in how loud a note of velocity 1 sounds (a plucked string dies away, a sub bass
// holds on); these trims level them so the melody is heard above the kick and the bass.
float VoiceTrim(const SongRecipe& recipe, Part part) {
    // The breaks and the final 1.0 matter only for a value outside its enum; every listed voice
    // returns its own trim.
    switch (part) {
        case Part::Kick:
            switch (recipe.kit) {
                case Kit::Soft:
                    return 1.15f;
                case Kit::Tight:
                    return 1.25f;
                case Kit::Big:
                    return 0.8f;
            }
            break;
        case Part::Bass:
            switch (recipe.bassVoice) {
                case BassVoice::Sub:
                    return 0.7f;
                case BassVoice::Saw:
                    return 1.0f;
                case BassVoice::Pluck:
                    return 1.15f;
            }
            break;
        case Part::Chord:
            switch (recipe.chord) {
                case ChordVoice::EPiano:
                    return 0.8f;
                case ChordVoice::Harp:
                    return 2.4f;
                case ChordVoice::Organ:
                    return 1.5f;
            }
            break;
        case Part::Lead:
            switch (recipe.lead) {
                case LeadVoice::Pluck:
                    return 1.6f;
                case LeadVoice::Bell:
                    return 0.7f;
                case LeadVoice::Square:
                    return 0.8f;
                case LeadVoice::Whistle:
                    return 0.7f;
            }
            break;
        case Part::Snare:
            return recipe.kit == Kit::Big ? 1.0f : 1.3f;
        case Part::Hat:
            return 5.0f;
        case Part::Arp:
            return 2.0f;
    }
    return 1.0f;
}

// The trim goes into the gain, so it scales the dry sound and the reverb send alike. A hat ends at
// 0.16 * 5 = 0.8.
Placement Place(const SongRecipe& recipe, Part part, int midi) {
    Placement p = PlaceDefault(part, midi);
    p.gain *= VoiceTrim(recipe, part);
    return p;
}

}  // namespace

StereoBuffer Render(const SongRecipe& recipe, const Score& score) {
    constexpr double kTailSeconds = 4.0;
    const int sr = score.sampleRate;
    // Four extra seconds after the loop's end give late notes and the reverb room to ring before
    // the fold.
    const auto total =
        static_cast<std::size_t>(score.lengthSamples) + static_cast<std::size_t>(kTailSeconds * sr);
    StereoBuffer mix;
    mix.sampleRate = sr;
    mix.left.assign(total, 0.0f);
    mix.right.assign(total, 0.0f);
    std::vector<float> send(total, 0.0f);

    Voices voices(recipe, sr);
    for (const NoteEvent& e : score.events) {
        if (cli::StopRequested())
            return mix;  // the caller writes nothing once asked to stop
        const std::vector<float> note = voices.Note(e);
        const Placement p = Place(recipe, e.part, e.midi);
        // Constant-power panning: the squares of gl and gr add up to the same total at any
        // position. The factor of root two makes a centred part play at exactly p.gain on both
        // sides, while hard left gives 1.41 times the gain on the left and none on the right.
        const float angle = static_cast<float>((p.pan + 1.0f) * std::numbers::pi / 4.0);
        const float gl = p.gain * std::cos(angle) * std::numbers::sqrt2_v<float>;
        const float gr = p.gain * std::sin(angle) * std::numbers::sqrt2_v<float>;
        const float gs = p.gain * p.send * recipe.reverb * 4.0f;
        const auto start = static_cast<std::size_t>(e.startSample);
        // Cuts notes that run past the buffer. The inner min keeps the unsigned subtraction from
        // wrapping when a start lies beyond the end; n is then 0.
        const std::size_t n = std::min(note.size(), total - std::min(total, start));
        for (std::size_t i = 0; i < n; ++i) {
            mix.left[start + i] += note[i] * gl;
            mix.right[start + i] += note[i] * gr;
            send[start + i] += note[i] * gs;
        }
    }

    Reverb reverb(sr);
    // Runs through the tail as well, and before the fold, so the reverb's decay is also carried
    // round to the start.
    for (std::size_t i = 0; i < total; ++i) {
        float wl = 0.0f;
        float wr = 0.0f;
        reverb.Process(send[i], wl, wr);
        mix.left[i] += wl;
        mix.right[i] += wr;
    }

    const auto length = static_cast<std::size_t>(score.lengthSamples);
    // Sample length + 10 is added to sample 10, just where a player would be after looping. The
    // song should last at least as long as the tail, so that every folded sample lands inside the
    // part that is kept.
    for (std::size_t i = length; i < total; ++i) {
        mix.left[i - length] += mix.left[i];
        mix.right[i - length] += mix.right[i];
    }
    mix.left.resize(length);
    mix.right.resize(length);

    const double loudness = KWeightedLoudness(mix, length);
    // Every song equally loud to the ear (the measure streaming services level by), whatever
    // its balance of bass and treble; the limiter below only rounds off the rare highest peaks.
    constexpr double kTargetLoudness = -15.0;
    // A song measured at -21 needs 6 dB more, a factor of about 2. Silence measures minus infinity
    // and keeps a factor of 1 instead of an infinite one.
    const auto scale = static_cast<float>(
        std::isfinite(loudness) ? std::pow(10.0, (kTargetLoudness - loudness) / 20.0) : 1.0);
    // 1.4 dB below full scale: Vorbis overshoots the peaks it is given by up to about 1 dB.
    constexpr float kCeiling = 0.85f;
    // Leaves samples up to 0.7 untouched and bends larger ones towards 1. The tanh has slope 1 at
    // the knee, so the curve has no corner. An input of 1.0 comes out at about 0.93.
    auto limit = [](float x) {
        constexpr float kKnee = 0.7f;
        const float a = std::abs(x);
        if (a <= kKnee)
            return x;
        return std::copysign(kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)), x);
    };
    // The ceiling has to come after the limiter: limited values stay within 1, so the product
    // stays within 0.85.
    for (std::size_t i = 0; i < length; ++i) {
        mix.left[i] = limit(mix.left[i] * scale) * kCeiling;
        mix.right[i] = limit(mix.right[i] * scale) * kCeiling;
    }
    return mix;
}

}  // namespace songgen
