/*
 * Streams an audio file through libsndfile as mono: up to 4096 frames are read at a time, the
 * channels of each frame are averaged, and the result goes to a callback. The path and layout
 * checks come first, then one onInfo call, then the blocks. Because blocks go out as they are
 * read, a caller may already have received audio when an error is returned.
 */
#include "AudioDecoder.h"

#include <sndfile.h>

#include <memory>
#include <vector>

#include "cli/StopSignal.h"

namespace songimport {

namespace {
struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
}  // namespace

std::string DecodeMono(const std::filesystem::path& path,
                       const std::function<void(const AudioInfo&)>& onInfo,
                       const std::function<bool(std::span<const float>)>& onBlock) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return "not a readable file";
    SF_INFO sfInfo{};
    std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path.c_str(), SFM_READ, &sfInfo));
    // Without a handle there is nothing to query, so the null argument asks libsndfile for the
    // error of the failed open.
    if (!file)
        return std::string("unsupported or damaged audio (") + sf_strerror(nullptr) + ")";
    if (sfInfo.channels < 1 || sfInfo.samplerate < 1000 || sfInfo.samplerate > 384000)
        return "unsupported audio layout";
    AudioInfo info{sfInfo.samplerate, sfInfo.channels, 0};
    info.frames = sfInfo.frames;
    onInfo(info);

    constexpr sf_count_t kBlockFrames = 4096;
    const auto channels = static_cast<std::size_t>(sfInfo.channels);
    // Reads are counted in frames, not samples, so a full stereo block needs 8192 floats here but
    // 4096 in mono.
    std::vector<float> interleaved(static_cast<std::size_t>(kBlockFrames) * channels);
    std::vector<float> mono(static_cast<std::size_t>(kBlockFrames));
    long long total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kBlockFrames);
        if (got <= 0)
            break;
        if (cli::StopRequested())
            return "stopped before the end";
        const auto n = static_cast<std::size_t>(got);
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c)
                sum += interleaved[i * channels + c];
            mono[i] = sum / static_cast<float>(channels);
        }
        total += got;
        // The span points into a buffer the next read overwrites, so the callback must copy what
        // it keeps. A false from it is a normal end and returns no error.
        if (!onBlock(std::span<const float>(mono.data(), n)))
            return {};
    }
    // A read of zero frames can mean the end or a decoding error; only the handle's error state
    // tells them apart.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return std::string("damaged audio (") + sf_strerror(file.get()) + ")";
    if (total == 0)
        return "the file holds no audio";
    return {};
}

}  // namespace songimport
