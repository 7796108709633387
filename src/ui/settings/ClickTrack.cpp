/*
 * Computes one bar of clicks as it is read, so no buffer of samples is stored. MakeClickTrack
 * rounds the beat to whole frames and gives that count to Clicks. Read then tells from the frame
 * number alone which beat it is in and how far in, so reads depend on no earlier read.
 */
#include "ui/settings/ClickTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

class Clicks final : public engine::PcmSource {
public:
    Clicks(std::int64_t framesPerBeat, int beats, int rate)
        : _framesPerBeat(framesPerBeat), _beats(beats), _rate(rate) {}

    [[nodiscard]] std::int64_t FrameCount() const override { return _framesPerBeat * _beats; }
    [[nodiscard]] int Channels() const override { return 1; }
    [[nodiscard]] int SampleRate() const override { return _rate; }

    std::int64_t Read(std::int64_t startFrame, float* interleaved, std::int64_t frames) override {
        // A start past the end makes the difference negative, which becomes 0 frames; a read
        // across the end comes back short.
        const std::int64_t count = std::clamp<std::int64_t>(FrameCount() - startFrame, 0, frames);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t frame = startFrame + i;
            const std::int64_t beat = frame / _framesPerBeat;
            const double t = static_cast<double>(frame % _framesPerBeat) / _rate;
            interleaved[i] = static_cast<float>(Click(t, beat == 0 ? 1760.0 : 1175.0));
        }
        return count;
    }

private:
    // A sine burst with an instant attack and a fast decay: heard as a tick, its onset sharp.
    static double Click(double t, double hertz) {
        // By this cut the decay is down to exp(-5), under 1% of its start, so the burst ends
        // without an audible step.
        constexpr double kLength = 0.03;
        if (t >= kLength) {
            return 0.0;
        }
        return 0.6 * std::exp(-t / 0.006) * std::sin(2.0 * std::numbers::pi * hertz * t);
    }

    std::int64_t _framesPerBeat;
    int _beats;
    int _rate;
};

}  // namespace

std::shared_ptr<engine::AudioClip> MakeClickTrack(double beatSeconds, int beatsPerBar,
                                                  int sampleRate) {
    const auto framesPerBeat = static_cast<std::int64_t>(std::llround(beatSeconds * sampleRate));
    // Taken from the rounded frames, not from beatSeconds, so the clip's length agrees with its
    // source: 0.6 s at 44100 Hz is 26460 frames, and four beats are 2.4 s.
    const double barSeconds = static_cast<double>(framesPerBeat * beatsPerBar) / sampleRate;
    auto clip = std::make_shared<engine::AudioClip>("Clicks", static_cast<float>(barSeconds), 1,
                                                    sampleRate);
    clip->SetSource(std::make_shared<Clicks>(framesPerBeat, beatsPerBar, sampleRate));
    return clip;
}

}  // namespace ui
