/*
 * Picks one of three buttons from a song's flags and switches the other two off. Availability is
 * tested first, so an available song shows play even if gems could buy it. Buttons left unset are
 * skipped.
 */
#include "ui/menu/ButtonController.h"

#include <charconv>
#include <string_view>

#include "data/SongData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ui {

namespace {
void SetShown(engine::Button* button, bool shown) {
    if (button != nullptr) {
        button->GetGameObject().SetActive(shown);
    }
}
}  // namespace

void ButtonController::ShowButtonBySongState(const data::SongData& data) {
    if (data._avaiable) {
        ShowPlayButton();
    } else if (data._unlockeableByGems) {
        ShowPayToPlayButton(data._price);
    } else {
        ShowAddToPlayButton();
    }
}

void ButtonController::ShowPlayButton() {
    SetShown(_play, true);
    SetShown(_payToPlay, false);
    SetShown(_addToPlay, false);
}

void ButtonController::ShowPayToPlayButton(int price) {
    SetShown(_play, false);
    SetShown(_payToPlay, true);
    if (_priceText != nullptr) {
        // Sixteen characters hold any 32-bit int, whose longest form takes 11. to_chars writes no
        // terminator, so the length comes from the end pointer: a price of 250 gives 3.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, price).ptr;
        _priceText->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    SetShown(_addToPlay, false);
}

void ButtonController::ShowAddToPlayButton() {
    SetShown(_play, false);
    SetShown(_payToPlay, false);
    SetShown(_addToPlay, true);
}

}  // namespace ui
