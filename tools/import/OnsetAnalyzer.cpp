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

constexpr int kHalvingTaps = 33;
constexpr double kHalvingCutoff = 0.225;  // cycles per input sample: 9.9 kHz at 44.1 kHz

// Windowed-sinc (Blackman) low-pass, unity gain at 0 Hz.
std::vector<float> HalvingLowPass() {
    std::vector<double> taps(kHalvingTaps);
    double sum = 0.0;
    const double middle = (kHalvingTaps - 1) / 2.0;
    for (int i = 0; i < kHalvingTaps; ++i) {
        const double x = i - middle;
        const double sinc = x == 0.0 ? 2.0 * kHalvingCutoff
                                     : std::sin(2.0 * M_PI * kHalvingCutoff * x) / (M_PI * x);
        const double w = 0.42 - 0.5 * std::cos(2.0 * M_PI * i / (kHalvingTaps - 1)) +
                         0.08 * std::cos(4.0 * M_PI * i / (kHalvingTaps - 1));
        taps[static_cast<std::size_t>(i)] = sinc * w;
        sum += sinc * w;
    }
    std::vector<float> out;
    for (double t : taps)
        out.push_back(static_cast<float>(t / sum));
    return out;
}

}  // namespace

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

OnsetAnalyzer::OnsetAnalyzer(const AnalysisSettings& settings, int sampleRate)
    : _hop(static_cast<std::size_t>(settings.hopSize)), _recent(kRecentHops, 0.0f) {
    if (settings.hopSize < 1 || settings.windowSize < settings.hopSize) {
        return;
    }
    int analysisRate = sampleRate;
    double filterDelay = 0.0;  // in samples of the analysis rate
    if (settings.halveHighRates && sampleRate >= 32000) {
        _taps = HalvingLowPass();
        _history.assign(2 * _taps.size(), 0.0f);
        analysisRate = sampleRate / 2;
        filterDelay = (kHalvingTaps - 1) / 2.0 / 2.0;
    }
    auto aubio = std::make_unique<Aubio>();
    aubio->onset =
        new_aubio_onset(settings.method.c_str(), static_cast<uint_t>(settings.windowSize),
                        static_cast<uint_t>(settings.hopSize), static_cast<uint_t>(analysisRate));
    if (aubio->onset == nullptr) {
        return;
    }
    aubio_onset_set_delay(
        aubio->onset,
        static_cast<uint_t>(std::lround(settings.delayHops * settings.hopSize + filterDelay)));
    aubio_onset_set_threshold(aubio->onset, settings.threshold);
    aubio_onset_set_silence(aubio->onset, settings.silenceDb);
    aubio_onset_set_minioi_s(aubio->onset, static_cast<smpl_t>(settings.minIoiSeconds));
    aubio->input = new_fvec(static_cast<uint_t>(_hop));
    aubio->output = new_fvec(1);
    _aubio = std::move(aubio);
}

OnsetAnalyzer::~OnsetAnalyzer() = default;

void OnsetAnalyzer::Feed(std::span<const float> mono) {
    if (_taps.empty()) {
        for (float sample : mono)
            Push(sample);
        return;
    }
    const std::size_t n = _taps.size();
    for (float sample : mono) {
        // The history is kept twice so the newest n samples are always contiguous.
        _history[_historyIndex] = sample;
        _history[_historyIndex + n] = sample;
        _historyIndex = (_historyIndex + 1) % n;
        _oddSample = !_oddSample;
        if (!_oddSample) {
            continue;
        }
        const float* window = _history.data() + _historyIndex;
        float sum = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            sum += window[i] * _taps[i];
        Push(sum);
    }
}

void OnsetAnalyzer::Push(float sample) {
    _aubio->input->data[_filled++] = sample;
    if (_filled == _hop) {
        RunHop();
    }
}

std::vector<Candidate> OnsetAnalyzer::Finish() {
    if (_filled > 0) {
        std::fill(_aubio->input->data + _filled, _aubio->input->data + _hop, 0.0f);
        RunHop();
    }
    std::sort(_candidates.begin(), _candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.seconds < b.seconds; });
    return std::move(_candidates);
}

void OnsetAnalyzer::RunHop() {
    _filled = 0;
    aubio_onset_do(_aubio->onset, _aubio->input, _aubio->output);
    _recent[_recentIndex] = aubio_onset_get_descriptor(_aubio->onset);
    _recentIndex = (_recentIndex + 1) % _recent.size();
    if (_aubio->output->data[0] == 0.0f)
        return;
    const float strength = *std::max_element(_recent.begin(), _recent.end());
    _candidates.push_back(
        {std::max(0.0, static_cast<double>(aubio_onset_get_last_s(_aubio->onset))), strength});
}

}  // namespace songimport
