/*
 * Records how late each judged hit was and draws the records as ticks. Watch connects to a hit
 * area; HandleNoteHit then reads the timing from that area's last judged values, not from the
 * event's argument, and stores it in _marks with the current time. LateUpdate asks _marks for each
 * slot on the same clock and places, tints or hides the matching image.
 */
#include "ui/screens/HitErrorBarUI.h"

#include <algorithm>

#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/judging/HitArea.h"

namespace ui {

namespace {

// Moves an image along the track, keeping its height, when it is not there already.
void PlaceAt(engine::Image& image, float centre, float width, float& placed) {
    // An unchanged mark gives exactly the same float, so an exact comparison is enough. A change
    // of width alone does not move the rect.
    if (centre == placed) {
        return;
    }
    placed = centre;
    engine::RectTransform& rect = image.GetRectTransform();
    const float low = rect.AnchorMin().y;
    const float high = rect.AnchorMax().y;
    rect.SetAnchors({centre - width * 0.5f, low}, {centre + width * 0.5f, high});
}

}  // namespace

void HitErrorBarUI::Watch(gameplay::HitArea& hitArea) {
    // -1 lies outside the 0 to 1 range of PlaceOnTrack, so the first placement of each tick after
    // this goes through.
    _placed.fill(-1.0f);
    _hitArea = &hitArea;
    _hits = hitArea.OnNoteHit.Connect([this](const gameplay::HitInfo& hit) { HandleNoteHit(hit); });
}

void HitErrorBarUI::SetShown(bool shown) {
    GetGameObject().SetActive(shown);
}

void HitErrorBarUI::HandleNoteHit(const gameplay::HitInfo& /*hitInfo*/) {
    if (_hitArea == nullptr) {
        return;
    }
    const double window = _hitArea->LastJudgedWindowSeconds();
    // A hit that reports no window leaves the last known one in force, so the track keeps its
    // scale.
    if (window > 0.0) {
        _windowMs = static_cast<float>(window * 1000.0);
    }
    _marks.Record(_hitArea->LastJudgedLateSeconds(),
                  GetRuntime().GetTime().TimeSinceStartPrecise());
}

float HitErrorBarUI::PlaceOnTrack(float lateMs, float windowMs) {
    // The negated comparison also catches NaN, which goes to the centre like a zero or negative
    // window.
    if (!(windowMs > 0.0f)) {
        return 0.5f;
    }
    // 25 ms late in a 100 ms window gives 0.5 + 0.5 * 0.25 = 0.625; 150 ms late is clamped to 1,
    // the right edge.
    return 0.5f + 0.5f * std::clamp(lateMs / windowMs, -1.0f, 1.0f);
}

void HitErrorBarUI::LateUpdate() {
    const double now = GetRuntime().GetTime().TimeSinceStartPrecise();
    float newest = 0.0f;
    for (std::size_t i = 0; i < _ticks.size(); ++i) {
        engine::Image* tick = _ticks[i];
        if (tick == nullptr) {
            continue;
        }
        const gameplay::HitErrorBar::Mark mark = _marks.At(i, now);
        // A faded tick is put away: the canvas's walk then skips it.
        const bool shown = i < _marks.Count() && mark.opacity > 0.0f;
        if (tick->GetGameObject().ActiveSelf() != shown) {
            tick->GetGameObject().SetActive(shown);
        }
        if (!shown) {
            continue;
        }
        newest = std::max(newest, mark.opacity);
        PlaceAt(*tick, PlaceOnTrack(mark.lateMs, _windowMs), _tickWidth, _placed[i]);
        const engine::Color& side = mark.lateMs < 0.0f ? _earlyColor : _lateColor;
        tick->color = {side.r, side.g, side.b, side.a * mark.opacity};
    }
    if (_median != nullptr) {
        PlaceAt(*_median, PlaceOnTrack(_marks.MedianMs(), _windowMs), _medianWidth, _medianPlaced);
        // The marker takes the opacity of the strongest tick, so it fades out with the last of
        // them and is transparent when none is shown.
        _median->color.a = newest;
    }
}

}  // namespace ui
