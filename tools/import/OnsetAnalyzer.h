#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace songimport {

// How onsets are found, at the analysis rate (AnalysisAudio::kRate) on loudness-normalised audio.
// The defaults are the ones the demo songs and the recordings in the README were tuned with.
struct AnalysisSettings {
    std::string method = "specflux";
    double windowSeconds = 0.0232;  // 512 samples at 22.05 kHz
    double hopSeconds = 0.0058;     // 128
    float threshold = 0.3f;
    // Relative to the normalised loud level: quieter hops are never an onset.
    float silenceDb = -45.0f;
    double minIoiSeconds = 0.02;  // aubio's own debounce; the chart does the real spacing
    // Detection latency taken back from every onset, in hops (aubio's default is 4.3;
    // 3.3 centres the demo songs' onsets on their true times).
    double delayHops = 3.3;
};

// The onset methods aubio knows, for checking a flag before any decoding.
[[nodiscard]] const std::vector<std::string>& OnsetMethods();

// A detection before the chart is made: time in seconds and the detection function's peak.
struct Candidate {
    double seconds = 0.0;
    float strength = 0.0f;
    float weight = 1.0f;  // how much the chart prefers it, beside its strength
};

// Streams mono audio at the analysis rate through aubio's onset detector, one hop at a time,
// keeping the detection function too (the chart fills quiet stretches by it).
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
    // The detection function, one value per hop, and how long a hop is.
    [[nodiscard]] const std::vector<float>& Descriptor() const { return _descriptor; }
    [[nodiscard]] double HopSeconds() const { return _hopSeconds; }

private:
    void RunHop();

    struct Aubio;  // the detector and its buffers, kept out of this header
    std::unique_ptr<Aubio> _aubio;
    std::size_t _hop = 0;
    double _hopSeconds = 0.0;
    std::size_t _filled = 0;
    std::vector<float> _descriptor;
    std::vector<Candidate> _candidates;
};

}  // namespace songimport
