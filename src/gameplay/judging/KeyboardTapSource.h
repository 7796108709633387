#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Math.h"
#include "engine/input/Key.h"
#include "engine/scene/Component.h"

namespace gameplay {

class HitArea;
class NotesController;

// A desktop player's fingers: D F J (and Left Down Right) tap rails 0, 1, 2 where the rail
// crosses the perfect-hit line of the band, through the tap detector beside it, as a touch
// dated at the key's time. So a key tap is judged exactly as a finger there would be.
class KeyboardTapSource : public engine::Component {
public:
    // Touch ids of the key taps: this plus the rail, clear of the platform's fingers.
    static constexpr std::int32_t kFingerBase = 100;

    explicit KeyboardTapSource(engine::GameObject& owner) : Component(owner) {}

    void Update() override;

    // The rail a key taps, or -1.
    [[nodiscard]] static std::int32_t RailOfKey(engine::Key key);
    // The key shown for a rail (its letter).
    [[nodiscard]] static engine::Key KeyOfRail(std::int32_t rail);
    // The screen point (pixels, y up) a tap of that rail lands on; nothing before a level is
    // set up or without a main camera.
    [[nodiscard]] std::optional<engine::Vector2> RailPoint(std::int32_t rail) const;

    NotesController* _notesController = nullptr;
    HitArea* _hitArea = nullptr;
};

}  // namespace gameplay
