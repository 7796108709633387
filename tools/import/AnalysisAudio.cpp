/*
 * Turns a decoded file into level-matched mono samples at one fixed rate, with a flag per short
 * block for whether it is audible. Decoded blocks pass through a streaming resampler, which is
 * created once the stream's info arrives and must be finished after the last block so its delayed
 * tail comes out. Block levels are then measured on the whole result. Their loud level sets both
 * the audibility threshold and the gain applied at the end.
 */
#include "AnalysisAudio.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace songimport {

namespace {

// Below this the block is digital silence or dither, not music.
constexpr double kFloorDb = -70.0;

// Resamples a stream to AnalysisAudio::kRate: a windowed-sinc (Blackman) low-pass below the
// new Nyquist frequency, read between input samples by linear interpolation. Onset and level
// analysis need no more; a general-purpose converter spent a third of the import on this.
class Resampler {
public:
    explicit Resampler(int inputRate)
        : _step(static_cast<double>(inputRate) / AnalysisAudio::kRate) {
        if (inputRate > AnalysisAudio::kRate) {
            // 33 taps at 44.1 kHz, as many more as the rate is higher.
            const int taps = 2 * static_cast<int>(std::ceil(16.0 * inputRate / 44100.0)) + 1;
            // For 44100 Hz input this is 0.225 cycles per sample, about 9.9 kHz, which leaves the
            // filter room to fall off before 11025 Hz.
            const double cutoff = 0.45 * AnalysisAudio::kRate / inputRate;  // cycles per sample
            const double middle = (taps - 1) / 2.0;
            double sum = 0.0;
            for (int i = 0; i < taps; ++i) {
                const double x = i - middle;
                const double sinc =
                    x == 0.0 ? 2.0 * cutoff : std::sin(2.0 * M_PI * cutoff * x) / (M_PI * x);
                const double w = 0.42 - 0.5 * std::cos(2.0 * M_PI * i / (taps - 1)) +
                                 0.08 * std::cos(4.0 * M_PI * i / (taps - 1));
                _taps.push_back(static_cast<float>(sinc * w));
                sum += sinc * w;
            }
            // Dividing by the sum gives the filter unity gain at zero frequency, so resampling
            // does not shift the levels measured later.
            for (float& t : _taps)
                t = static_cast<float>(t / sum);
            // The filter's delay is taken back so that times stay where they were.
            _next = middle;
        } else {
            // At or below the target rate a single unit tap passes samples through, leaving only
            // the interpolation.
            _taps = {1.0f};
        }
        _history.assign(2 * _taps.size(), 0.0f);
    }

    void Feed(std::span<const float> input, std::vector<float>& out) {
        const std::size_t n = _taps.size();
        for (float sample : input) {
            // The history is kept twice so the newest n samples are always contiguous.
            _history[_at] = sample;
            _history[_at + n] = sample;
            _at = (_at + 1) % n;
            // After the increment, _at is the oldest sample. With 33 taps, a write to slot 0 also
            // fills slot 33, and the window is slots 1 to 33.
            const float* window = _history.data() + _at;
            float filtered = 0.0f;
            for (std::size_t i = 0; i < n; ++i)
                filtered += window[i] * _taps[i];
            // Outputs due between the previous filtered sample and this one.
            const auto index = static_cast<double>(_count);
            // One input can yield no output or several: at 44100 Hz the step is 2, so every other
            // input yields one; at 11025 Hz it is 0.5, so each input after the first yields two.
            // Position and history persist between calls, so block boundaries leave no seam.
            while (_next <= index) {
                const auto frac = static_cast<float>(_next - (index - 1.0));
                out.push_back(_previous + (filtered - _previous) * frac);
                _next += _step;
            }
            _previous = filtered;
            ++_count;
        }
    }

    // Flushes the filter's delay with silence.
    void Finish(std::vector<float>& out) {
        // Half the taps equals the starting delay, 16 samples for 33 taps; a single tap needs no
        // tail.
        const std::vector<float> tail(_taps.size() / 2, 0.0f);
        Feed(tail, out);
    }

private:
    double _step;
    std::vector<float> _taps;
    std::vector<float> _history;
    std::size_t _at = 0;
    long long _count = 0;
    double _next = 0.0;  // the next output's position, in input samples
    float _previous = 0.0f;
};

double BlockDb(const float* samples, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    // The tiny addend keeps the logarithm finite: pure zeros give -200 dB.
    return 10.0 * std::log10(sum / static_cast<double>(std::max<std::size_t>(n, 1)) + 1e-20);
}

}  // namespace

bool AnalysisAudio::AudibleAt(double seconds) const {
    // Written as a negation so that NaN is rejected along with negative times.
    if (!(seconds >= 0.0))
        return false;
    const auto block = static_cast<std::size_t>(seconds / kBlockSeconds);
    return block < audible.size() && audible[block] != 0;
}

std::string LoadAnalysisAudio(
    const std::filesystem::path& path, AnalysisAudio& out,
    const std::function<void(std::span<const float>, int sampleRate)>& onDecoded) {
    out = AnalysisAudio{};
    std::unique_ptr<Resampler> resampler;
    long long maxFrames = 0;
    bool tooLong = false;

    std::string error = DecodeMono(
        path,
        [&](const AudioInfo& info) {
            out.info = info;
            out.headerFrames = info.frames;
            // Restarts at zero because the block callback counts what is really decoded.
            out.info.frames = 0;
            maxFrames = static_cast<long long>(AnalysisAudio::kMaxSeconds * info.sampleRate);
            resampler = std::make_unique<Resampler>(info.sampleRate);
            if (info.frames > 0 && info.frames < maxFrames)
                out.samples.reserve(static_cast<std::size_t>(static_cast<double>(info.frames) *
                                                             AnalysisAudio::kRate /
                                                             info.sampleRate) +
                                    1024);
        },
        [&](std::span<const float> block) {
            if (tooLong)
                return false;
            out.info.frames += static_cast<long long>(block.size());
            // The limit is tested on decoded frames, since the header's count may be zero or
            // wrong.
            if (out.info.frames > maxFrames) {
                tooLong = true;
                return false;
            }
            if (onDecoded)
                onDecoded(block, out.info.sampleRate);
            resampler->Feed(block, out.samples);
            return true;
        });
    // Tested before the error so that stopping the decoder early reports the length, whatever it
    // returned.
    if (tooLong)
        return "longer than 30 minutes, too long for a song";
    if (!error.empty())
        return error;
    resampler->Finish(out.samples);

    const auto blockSize =
        static_cast<std::size_t>(std::lround(AnalysisAudio::kBlockSeconds * AnalysisAudio::kRate));
    std::vector<double> levels;
    levels.reserve(out.samples.size() / blockSize + 1);
    for (std::size_t start = 0; start < out.samples.size(); start += blockSize)
        levels.push_back(
            BlockDb(out.samples.data() + start, std::min(blockSize, out.samples.size() - start)));
    std::vector<double> sounding;
    for (double db : levels) {
        if (db > kFloorDb)
            sounding.push_back(db);
    }
    out.audible.assign(levels.size(), 0);
    // Silence is a success: silent stays true, no block is audible and no gain is applied.
    if (sounding.empty())
        return {};
    const auto at = sounding.begin() + static_cast<std::ptrdiff_t>(0.95 * (sounding.size() - 1));
    // Only the element at this rank is needed, so a full sort is avoided; levels keeps its time
    // order for the flags below.
    std::nth_element(sounding.begin(), at, sounding.end());
    const double loud = *at;
    out.silent = false;
    // With a loud level of -20 dB the threshold is -60 dB; at -40 dB the fixed floor of -70
    // decides instead.
    for (std::size_t i = 0; i < levels.size(); ++i)
        out.audible[i] = levels[i] > kFloorDb && levels[i] >= loud - AnalysisAudio::kAudibleRangeDb;
    // Divided by 20 because the gain scales amplitude: a loud level of -20 dB needs +6 dB, a
    // factor of about 2.
    const auto gain = static_cast<float>(std::pow(10.0, (AnalysisAudio::kTargetDb - loud) / 20.0));
    for (float& s : out.samples)
        s *= gain;
    return {};
}

}  // namespace songimport
