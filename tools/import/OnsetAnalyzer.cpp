/*
 * Cuts a stream of mono samples into fixed hops and runs each through aubio's detector, recording
 * one detection function value per hop and a candidate wherever aubio reports an onset. Callers
 * construct it, check Valid(), call Feed as often as they like and then Finish once. Samples that
 * do not fill a hop wait in the input buffer between calls, with _filled as the write position.
 */
#include "OnsetAnalyzer.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace songimport {

namespace {
// aubio reports an onset a few hops after the peak of its detection function; the strength we
// keep is the largest value over that stretch.
constexpr std::size_t kRecentHops = 8;
}  // namespace

const std::vector<std::string>& OnsetMethods() {
    static const std::vector<std::string> methods = {"specflux", "complex", "hfc",      "energy",
                                                     "phase",    "wphase",  "specdiff", "kl",
                                                     "mkl",      "default"};
    return methods;
}

// Owns the C objects. Each pointer is tested because the constructor can drop this struct before
// the detector or the buffers exist.
struct OnsetAnalyzer::Aubio {
    aubio_onset_t* onset = nullptr;
    fvec_t* input = nullptr;
    fvec_t* output = nullptr;
    ~Aubio() {
        if (onset != nullptr)
            del_aubio_onset(onset);
        if (input != nullptr)
            del_fvec(input);
        if (output != nullptr)
            del_fvec(output);
    }
};

OnsetAnalyzer::OnsetAnalyzer(const AnalysisSettings& settings, int sampleRate) {
    const auto hop = std::lround(settings.hopSeconds * sampleRate);
    const auto window = std::lround(settings.windowSeconds * sampleRate);
    // Returning early leaves _aubio null, which is what Valid() reports. At 22050 Hz the default
    // settings round to a hop of 128 and a window of 512 samples.
    if (!(hop >= 1 && window >= hop && window <= 1 << 16))
        return;
    _hop = static_cast<std::size_t>(hop);
    // Taken from the rounded hop, 128 / 22050 = 0.005805 s rather than the 0.0058 asked for, so
    // times computed from a hop index do not drift over a long song.
    _hopSeconds = static_cast<double>(hop) / sampleRate;
    auto aubio = std::make_unique<Aubio>();
    aubio->onset = new_aubio_onset(settings.method.c_str(), static_cast<uint_t>(window),
                                   static_cast<uint_t>(hop), static_cast<uint_t>(sampleRate));
    if (aubio->onset == nullptr)
        return;
    // The delay is set in samples: 3.3 hops of 128 give 422.
    aubio_onset_set_delay(aubio->onset, static_cast<uint_t>(std::lround(settings.delayHops * hop)));
    aubio_onset_set_threshold(aubio->onset, settings.threshold);
    aubio_onset_set_silence(aubio->onset, settings.silenceDb);
    aubio_onset_set_minioi_s(aubio->onset, static_cast<smpl_t>(settings.minIoiSeconds));
    aubio->input = new_fvec(static_cast<uint_t>(_hop));
    aubio->output = new_fvec(1);
    _aubio = std::move(aubio);
}

// Defined here because destroying the unique_ptr needs the complete Aubio type, which the header
// only declares.
OnsetAnalyzer::~OnsetAnalyzer() = default;

void OnsetAnalyzer::Feed(std::span<const float> mono) {
    for (float sample : mono) {
        _aubio->input->data[_filled++] = sample;
        if (_filled == _hop)
            RunHop();
    }
}

std::vector<Candidate> OnsetAnalyzer::Finish() {
    if (_filled > 0) {
        // The rest of the buffer still holds samples of the previous hop, which would otherwise be
        // analysed a second time.
        std::fill(_aubio->input->data + _filled, _aubio->input->data + _hop, 0.0f);
        RunHop();
    }
    std::sort(_candidates.begin(), _candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.seconds < b.seconds; });
    // Hands the member's contents over, so a second call cannot return the same detections.
    return std::move(_candidates);
}

void OnsetAnalyzer::RunHop() {
    _filled = 0;
    aubio_onset_do(_aubio->onset, _aubio->input, _aubio->output);
    _descriptor.push_back(aubio_onset_get_descriptor(_aubio->onset));
    if (_aubio->output->data[0] == 0.0f)
        return;
    // Early in the song there are fewer values than the stretch asks for: at the third hop just
    // three are searched.
    const std::size_t recent = std::min(kRecentHops, _descriptor.size());
    const float strength = *std::max_element(
        _descriptor.end() - static_cast<std::ptrdiff_t>(recent), _descriptor.end());
    _candidates.push_back(
        {std::max(0.0, static_cast<double>(aubio_onset_get_last_s(_aubio->onset))), strength});
}

}  // namespace songimport
