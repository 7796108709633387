#pragma once

#include <cstdint>

#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine
namespace gameplay {
class HP;
}

namespace ui {

// Health as a slider, with a line that says what it means in mistakes: a bare "100/100" reads
// as room for several, when with the shipped damage one mistake ends the level.
class HPUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(HPUI)
    using Component::Component;

    void Initialize(const gameplay::HP& hp);
    void UpdateHP(std::int32_t newHP);
    void HandleLevelDestroy();
    // The line alone; the slider stays.
    void ShowMeaning(bool shown);

    // Mistakes left before the level is lost, with each failed hit or miss costing this much.
    [[nodiscard]] static std::int32_t MistakesLeft(std::int32_t hp, std::int32_t damagePerMistake);

    engine::Slider* _slider = nullptr;
    // What one failed hit or miss takes (a note's damage).
    std::int32_t _damagePerMistake = 100;
    engine::Text* _meaning = nullptr;

private:
    engine::Subscription _hpObservation;
};

}  // namespace ui
