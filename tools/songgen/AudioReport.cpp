/*
 * Decodes a whole audio file into memory and boils it down to one table row, with a matching
 * header row printed separately. One pass over the interleaved samples gathers the level figures
 * and a mono mix; loudness then comes from a stereo copy, while the loop seam and the spectrum
 * come from the mono mix. The spectrum adds up windowed blocks run through the FFT. Failures
 * return before any output, so a file that cannot be measured leaves no partial row.
 */
#include "AudioReport.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "Synth.h"

namespace songgen {

namespace {

constexpr std::size_t kFftSize = 4096;
// Sub and bass, low mids, mids, presence, air.
constexpr std::array<double, 6> kBandEdgesHz = {0.0, 150.0, 600.0, 2500.0, 8000.0, 1e9};

// In-place radix-2 transform without scaling. The size must be a power of two, since both the bit
// reversal and the doubling of len depend on it.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal reorder: j counts in mirrored bits, so for n = 8 it runs 4, 2, 6, 1 while i
    // runs 1, 2, 3, 4. Swapping only when i < j keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// An amplitude of 1.0 gives 0 dB and 0.5 about -6.02. Silence gets -200 instead of minus infinity,
// which keeps the crest subtraction finite.
double Db(double x) {
    return x > 0.0 ? 20.0 * std::log10(x) : -200.0;
}

}  // namespace

void PrintReportHeader(std::FILE* out) {
    std::fprintf(out, "%-24s %6s %6s %7s %7s %6s %7s %8s %7s %5s  %s\n", "file", "secs", "LUFS",
                 "peak", "rms", "crest", "clipped", "dc", "seam", "corr",
                 "energy % <150 / -600 / -2.5k / -8k / >8k Hz, centroid");
}

std::string ReportAudio(const std::filesystem::path& path, std::FILE* out) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return path.string() + ": not audio libsndfile reads (" + sf_strerror(nullptr) + ")";
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> samples(static_cast<std::size_t>(info.frames) * channels);
    const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // The read may deliver fewer frames than the header announced, so everything below counts what
    // arrived; a negative result becomes zero.
    const auto frames = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
    // One full block is the minimum for a spectrum; it also guarantees that the mono mix and the
    // step list below are not empty.
    if (frames < kFftSize)
        return path.string() + ": too short";

    double peak = 0.0;
    double energy = 0.0;
    std::size_t clipped = 0;
    std::vector<double> dc(channels, 0.0);
    double lr = 0.0;
    double ll = 0.0;
    double rr = 0.0;
    std::vector<double> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            const double x = samples[i * channels + c];
            peak = std::max(peak, std::abs(x));
            energy += x * x;
            // Counted per channel, so one stereo frame can add two.
            clipped += std::abs(x) >= 1.0 ? 1 : 0;
            dc[c] += x;
            sum += x;
        }
        mono[i] = sum / static_cast<double>(channels);
        if (channels == 2) {
            const double l = samples[2 * i];
            const double r = samples[2 * i + 1];
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
    }
    StereoBuffer stereo;
    stereo.sampleRate = info.samplerate;
    for (std::size_t i = 0; i < frames; ++i) {
        stereo.left.push_back(samples[i * channels]);
        stereo.right.push_back(samples[i * channels + (channels > 1 ? 1 : 0)]);
    }
    const double loudness = KWeightedLoudness(stereo, frames);
    const double rms = std::sqrt(energy / static_cast<double>(frames * channels));
    double worstDc = 0.0;
    for (double d : dc)
        worstDc = std::max(worstDc, std::abs(d / static_cast<double>(frames)));
    // Files without exactly two channels leave ll and rr at zero and report 1.0, as does a stereo
    // file with a silent side.
    const double correlation = ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;

    // The jump from the last sample to the first (the loop point) against the song's own
    // sharpest steps (99.9th percentile): above 1 is a click the music does not make itself.
    std::vector<double> steps(frames - 1);
    for (std::size_t i = 1; i < frames; ++i)
        steps[i - 1] = std::abs(mono[i] - mono[i - 1]);
    // With 4096 frames there are 4095 steps and this index is 4090. nth_element puts the right
    // value there but loses the time order of the steps.
    const auto sharp = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
    std::nth_element(steps.begin(), sharp, steps.end());
    const double seam = *sharp > 0.0 ? std::abs(mono.front() - mono.back()) / *sharp : 0.0;

    std::array<double, 5> bands{};
    double weighted = 0.0;
    double total = 0.0;
    std::vector<std::complex<double>> block(kFftSize);
    const double binHz = static_cast<double>(info.samplerate) / kFftSize;
    // Blocks do not overlap, and a tail shorter than 4096 frames is left out. Only ratios are
    // printed, so the transform needs no scaling.
    for (std::size_t start = 0; start + kFftSize <= frames; start += kFftSize) {
        for (std::size_t i = 0; i < kFftSize; ++i) {
            const double hann =
                0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFftSize);
            block[i] = mono[start + i] * hann;
        }
        Fft(block);
        // Bin 0 holds the constant offset and is left out; the upper half only mirrors the lower
        // one for real input.
        for (std::size_t k = 1; k < kFftSize / 2; ++k) {
            const double hz = static_cast<double>(k) * binHz;
            const double power = std::norm(block[k]);
            std::size_t band = 0;
            // The 1e9 edge ends the search inside the five bands. At 44100 Hz a bin is about 10.77
            // Hz wide, so bin 13 (140 Hz) falls in the first band and bin 14 (150.7 Hz) in the
            // second.
            while (hz >= kBandEdgesHz[band + 1])
                ++band;
            bands[band] += power;
            weighted += hz * power;
            total += power;
        }
    }
    std::fprintf(out, "%-24s %6.1f %6.1f %+7.2f %+7.2f %6.1f %7zu %+8.5f %7.2f %5.2f  ",
                 path.filename().c_str(), static_cast<double>(frames) / info.samplerate, loudness,
                 Db(peak), Db(rms), Db(peak) - Db(rms), clipped, worstDc, seam, correlation);
    for (double b : bands)
        std::fprintf(out, "%4.1f ", total > 0.0 ? 100.0 * b / total : 0.0);
    std::fprintf(out, " %5.0f Hz\n", total > 0.0 ? weighted / total : 0.0);
    return {};
}

}  // namespace songgen
