#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace songimport {

// How onsets are found. The defaults are the ones the demo songs were tuned with (see README).
struct AnalysisSettings {
    std::string method = "specflux";
    int windowSize = 512;
    int hopSize = 128;
    float threshold = 0.7f;
    float silenceDb = -60.0f;
    double minIoiSeconds = 0.02;  // aubio's own debounce; the picker below does the real spacing
    // Rates of 32 kHz and more are halved before the detector (after a low-pass): the same
    // spectral detail for half the work, and onsets do not live above 10 kHz.
    bool halveHighRates = true;
    // Detection latency taken back from every onset, in hops (aubio's default is 4.3;
    // 3.3 centres the demo songs' onsets on their true times).
    double delayHops = 3.3;
};

// A detection before picking: time in seconds of the clip and the detection function's peak.
struct Candidate {
    double seconds = 0.0;
    float strength = 0.0f;
};

// Streams mono audio through aubio's onset detector, one hop at a time.
class OnsetAnalyzer {
public:
    OnsetAnalyzer(const AnalysisSettings& settings, int sampleRate);
    ~OnsetAnalyzer();
    OnsetAnalyzer(const OnsetAnalyzer&) = delete;
    OnsetAnalyzer& operator=(const OnsetAnalyzer&) = delete;

    [[nodiscard]] bool Valid() const { return _aubio != nullptr; }
    void Feed(std::span<const float> mono);
    // Flushes the last partial hop (zero padded) and returns every detection, ascending.
    [[nodiscard]] std::vector<Candidate> Finish();

private:
    void Push(float sample);
    void RunHop();

    struct Aubio;  // the detector and its buffers, kept out of this header
    std::unique_ptr<Aubio> _aubio;
    std::size_t _hop = 0;
    std::vector<float> _taps;     // the halving low-pass; empty when the rate is kept
    std::vector<float> _history;  // the last taps.size() input samples, twice over (no wrap)
    std::size_t _historyIndex = 0;
    bool _oddSample = false;
    std::size_t _filled = 0;
    std::vector<float> _recent;  // detection function of the last few hops
    std::size_t _recentIndex = 0;
    std::vector<Candidate> _candidates;
};

}  // namespace songimport
