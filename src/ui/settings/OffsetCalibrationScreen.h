#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "gameplay/judging/OffsetCalibration.h"
#include "ui/screens/UIPanel.h"

namespace engine {
class AudioSource;
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

// The offset calibration: a click on every beat at a steady tempo, the player taps along (a
// touch or click on the pad, or Space) and, after enough taps, the screen says how late or early
// the taps came and the offset that centres them. Save hands that offset on; a measurement that
// cannot be trusted (taps too scattered, too few, an offset past what the game corrects) says
// why and offers to try again instead.
//
// Taps are timed against the clicks as the player hears them: the clicks' own audio position,
// which the sound device already corrects for the offset in use, wound back from the frame to
// each touch's time. So the measurement is what is left to correct, and the new offset is the
// one in use plus it.
class OffsetCalibrationScreen : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(OffsetCalibrationScreen)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    static constexpr double kBeatSeconds = 0.6;  // 100 bpm: an offset up to 300 ms is unambiguous
    static constexpr int kBeatsPerBar = 4;
    static constexpr std::size_t kTapsWanted = gameplay::OffsetCalibration::kIgnoredTaps + 24;
    // Taps this far from the clicks, either way, could be answering the click before or the one
    // after: which one is not for the screen to guess.
    static constexpr double kMaxLateMs = kBeatSeconds * 1000.0 * 0.4;

    enum class Phase { Listening, Done };

    // Shows the screen and starts the clicks, with the offset the sound uses now.
    void Begin(double offsetInUseMs);
    void Update() override;
    void OnDisable() override;

    // One tap at that time of the game's clock.
    void Tap(double gameSeconds);
    void Save();
    void Again();
    void Back();

    [[nodiscard]] Phase CurrentPhase() const { return _phase; }
    [[nodiscard]] std::size_t TapsHeard() const { return _calibration.TapCount(); }
    [[nodiscard]] const gameplay::OffsetCalibration::Result& Result() const { return _result; }
    // The offset that would be saved; meaningful once CanSave().
    [[nodiscard]] double ProposedOffsetMs() const { return _offsetInUseMs + _result.offsetMs; }
    [[nodiscard]] bool CanSave() const;
    // What the screen says of a finished measurement.
    [[nodiscard]] static std::string Verdict(const gameplay::OffsetCalibration::Result& result,
                                             double offsetInUseMs);

    engine::Event<double> OnOffsetChosen;  // the new offset, ms
    engine::Event<> OnClosed;

    engine::AudioSource* _clicks = nullptr;
    engine::Text* _status = nullptr;
    engine::Text* _verdict = nullptr;
    engine::RectTransform* _pad = nullptr;
    engine::Button* _save = nullptr;
    engine::CanvasGroup* _saveLook = nullptr;  // greyed while there is nothing to save
    engine::Button* _again = nullptr;
    std::array<engine::Image*, kBeatsPerBar> _beats{};
    engine::Color _beatLit = engine::Color::White();
    engine::Color _beatUnlit = engine::Color::White();

private:
    void Start();
    void Finish();
    void ShowStatus();
    void ShowSave();
    // Where the clicks were, in seconds of clicks since they started, at a moment of the game's
    // clock within the last frame.
    [[nodiscard]] double ClickTime(double gameSeconds) const;

    gameplay::OffsetCalibration _calibration;
    gameplay::OffsetCalibration::Result _result;
    Phase _phase = Phase::Done;
    double _offsetInUseMs = 0.0;
    std::int64_t _bars = 0;
    float _lastPosition = 0.0f;
    double _frameClicks = 0.0;
    double _frameGame = 0.0;
    std::size_t _tapsShown = static_cast<std::size_t>(-1);
    int _beatShown = -1;
};

}  // namespace ui
