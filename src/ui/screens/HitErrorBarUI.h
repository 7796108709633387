#pragma once

#include <array>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "gameplay/judging/HitErrorBar.h"

namespace engine {
class Image;
}
namespace gameplay {
class HitArea;
struct HitInfo;
}  // namespace gameplay

namespace ui {

// The hit-error bar under the band: each judged hit a tick left of the centre when early,
// right when late, placed within the band's window (the edge of the track is the edge of the
// band), fading out; a marker above the track at their median. Everything it draws is made by
// its builder; a frame only moves and tints those pieces.
class HitErrorBarUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(HitErrorBarUI)
    using Component::Component;

    // Listens to the hit area's hits for as long as both live.
    void Watch(gameplay::HitArea& hitArea);
    // Shown or not (the player's setting); marks keep coming while hidden.
    void SetShown(bool shown);
    void HandleNoteHit(const gameplay::HitInfo& hitInfo);
    void LateUpdate() override;

    [[nodiscard]] const gameplay::HitErrorBar& Marks() const { return _marks; }
    // Where the tick of a hit lateMs late sits along the track, 0 (left edge: as early as a
    // hit can be) to 1, for a band whose window is windowMs either side.
    [[nodiscard]] static float PlaceOnTrack(float lateMs, float windowMs);

    std::array<engine::Image*, gameplay::HitErrorBar::kMarks> _ticks{};
    engine::Image* _median = nullptr;
    engine::Color _earlyColor = engine::Color::White();
    engine::Color _lateColor = engine::Color::White();
    float _tickWidth = 0.01f;    // of the track's width
    float _medianWidth = 0.04f;  // of the track's width

private:
    // Where each piece was put last: a rect moved is a walk up its parents, so only a new hit
    // moves them; the fading is a colour.
    std::array<float, gameplay::HitErrorBar::kMarks> _placed{};
    float _medianPlaced = -1.0f;
    gameplay::HitErrorBar _marks;
    gameplay::HitArea* _hitArea = nullptr;
    engine::ScopedConnection _hits;
    float _windowMs = 0.0f;
};

}  // namespace ui
