#include "AnalysisAudio.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace songimport {

namespace {

// Below this the block is digital silence or dither, not music.
constexpr double kFloorDb = -70.0;

struct ResamplerCloser {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

double BlockDb(const float* samples, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return 10.0 * std::log10(sum / static_cast<double>(std::max<std::size_t>(n, 1)) + 1e-20);
}

}  // namespace

bool AnalysisAudio::AudibleAt(double seconds) const {
    if (!(seconds >= 0.0))
        return false;
    const auto block = static_cast<std::size_t>(seconds / kBlockSeconds);
    return block < audible.size() && audible[block] != 0;
}

std::string LoadAnalysisAudio(
    const std::filesystem::path& path, AnalysisAudio& out,
    const std::function<void(std::span<const float>, int sampleRate)>& onDecoded) {
    out = AnalysisAudio{};
    std::unique_ptr<SRC_STATE, ResamplerCloser> resampler;
    double ratio = 1.0;
    std::vector<float> resampled;
    long long maxFrames = 0;
    bool tooLong = false;
    std::string resampleError;

    auto resample = [&](std::span<const float> block, bool last) {
        if (!resampler) {
            out.samples.insert(out.samples.end(), block.begin(), block.end());
            return;
        }
        SRC_DATA data{};
        data.data_in = block.data();
        data.input_frames = static_cast<long>(block.size());
        data.src_ratio = ratio;
        data.end_of_input = last ? 1 : 0;
        do {
            data.data_out = resampled.data();
            data.output_frames = static_cast<long>(resampled.size());
            if (const int error = src_process(resampler.get(), &data); error != 0) {
                resampleError = src_strerror(error);
                return;
            }
            out.samples.insert(out.samples.end(), resampled.begin(),
                               resampled.begin() + data.output_frames_gen);
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (last && data.output_frames_gen > 0));
    };

    std::string error = DecodeMono(
        path,
        [&](const AudioInfo& info) {
            out.info = info;
            out.headerFrames = info.frames;
            out.info.frames = 0;
            maxFrames = static_cast<long long>(AnalysisAudio::kMaxSeconds * info.sampleRate);
            if (info.sampleRate != AnalysisAudio::kRate) {
                int srcError = 0;
                resampler.reset(src_new(SRC_SINC_FASTEST, 1, &srcError));
                ratio = static_cast<double>(AnalysisAudio::kRate) / info.sampleRate;
                resampled.resize(8192);
                if (!resampler)
                    resampleError = src_strerror(srcError);
            }
            if (info.frames > 0 && info.frames < maxFrames)
                out.samples.reserve(static_cast<std::size_t>(
                    static_cast<double>(info.frames) * ratio + 1024.0));
        },
        [&](std::span<const float> block) {
            if (tooLong || !resampleError.empty())
                return false;
            out.info.frames += static_cast<long long>(block.size());
            if (out.info.frames > maxFrames) {
                tooLong = true;
                return false;
            }
            if (onDecoded)
                onDecoded(block, out.info.sampleRate);
            resample(block, false);
            return resampleError.empty();
        });
    if (tooLong)
        return "longer than 30 minutes, too long for a song";
    if (error.empty() && !resampleError.empty())
        error = "cannot resample (" + resampleError + ")";
    if (!error.empty())
        return error;
    resample({}, true);
    if (!resampleError.empty())
        return "cannot resample (" + resampleError + ")";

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
    if (sounding.empty())
        return {};
    const auto at = sounding.begin() + static_cast<std::ptrdiff_t>(0.95 * (sounding.size() - 1));
    std::nth_element(sounding.begin(), at, sounding.end());
    const double loud = *at;
    out.silent = false;
    for (std::size_t i = 0; i < levels.size(); ++i)
        out.audible[i] = levels[i] > kFloorDb && levels[i] >= loud - AnalysisAudio::kAudibleRangeDb;
    const auto gain = static_cast<float>(std::pow(10.0, (AnalysisAudio::kTargetDb - loud) / 20.0));
    for (float& s : out.samples)
        s *= gain;
    return {};
}

}  // namespace songimport
