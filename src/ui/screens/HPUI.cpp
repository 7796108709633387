/*
 * Shows a health value on a slider and translates it into a count of affordable mistakes.
 * Initialize scales the slider to the maximum health and subscribes to the current one; from then
 * on changes go through UpdateHP, which moves the slider and rewrites the line. HandleLevelDestroy
 * ends the subscription.
 */
#include "ui/screens/HPUI.h"

#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/judging/HP.h"

namespace ui {

std::int32_t HPUI::MistakesLeft(std::int32_t hp, std::int32_t damagePerMistake) {
    if (hp <= 0) {
        return 0;
    }
    // Keeps the division below from dividing by zero; health that is left then counts as one
    // mistake.
    if (damagePerMistake <= 0) {
        return 1;
    }
    // Rounds up, since a remainder still takes one more mistake to use up: 250 health at 100 each
    // gives (250 + 99) / 100 = 3.
    return (hp + damagePerMistake - 1) / damagePerMistake;
}

void HPUI::Initialize(const gameplay::HP& hp) {
    if (_slider == nullptr) {
        _slider = GetGameObject().GetComponentInChildren<engine::Slider>(true);
    }
    if (_slider != nullptr) {
        _slider->SetMaxValue(static_cast<float>(hp._maxHP));
    }
    _hpObservation = hp._currentHP.Subscribe([this](std::int32_t value) { UpdateHP(value); });
}

void HPUI::UpdateHP(std::int32_t newHP) {
    if (_slider != nullptr) {
        _slider->SetValue(static_cast<float>(newHP));
    }
    if (_meaning == nullptr) {
        return;
    }
    const std::int32_t left = MistakesLeft(newHP, _damagePerMistake);
    // A fixed buffer: health changes during play.
    char line[64];
    if (left <= 0) {
        std::snprintf(line, sizeof line, "Out of health");
    } else if (left == 1) {
        std::snprintf(line, sizeof line, "Last life: a miss ends the level");
    } else {
        std::snprintf(line, sizeof line, "%d lives: each miss takes one", static_cast<int>(left));
    }
    _meaning->SetText(line);
}

void HPUI::ShowMeaning(bool shown) {
    if (_meaning != nullptr) {
        _meaning->GetGameObject().SetActive(shown);
    }
}

void HPUI::HandleLevelDestroy() {
    _hpObservation.Release();
}

}  // namespace ui
