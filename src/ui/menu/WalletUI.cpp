/*
 * Writes the wallet's gem count into a text label on each change the subscription reports.
 */
#include "ui/menu/WalletUI.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "engine/ui/Text.h"
#include "gameplay/gems/GemsController.h"

namespace ui {

void WalletUI::Watch(const gameplay::GemsController& wallet) {
    _watching = wallet._numGems.Subscribe([this](std::int32_t gems) {
        if (_gemsText == nullptr) {
            return;
        }
        // The longest value, -2147483648, takes 11 characters, so it fits; no terminator is
        // written, hence the explicit length.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, gems).ptr;
        _gemsText->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    });
}

}  // namespace ui
