/*
 * Owns the wallet, built from the user's saved gem count, and mirrors its changes in a number and
 * an icon animation. Initialize may be called again for another user, replacing the wallet and its
 * observation.
 */
#include "ui/screens/GemsUI.h"

#include <charconv>

#include "data/UserData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "gameplay/gems/GemsController.h"
#include "ui/screens/GemIcon.h"

namespace ui {

void GemsUI::Initialize(data::UserData& initialUserData) {
    _gemIcon = GetGameObject().GetComponentInChildren<GemIcon>(true);
    // Kept as a pointer, so the user data has to outlive its use here.
    userData = &initialUserData;
    // The old wallet's observation goes before the wallet itself.
    _gemsObservation.Release();
    _gemsController = std::make_unique<gameplay::GemsController>(initialUserData._numGems);
    _gemsObservation = _gemsController->_numGems.Subscribe(
        [this](std::int32_t numGems) { UpdateGemsText(numGems); });
}

void GemsUI::UpdateGemsText(std::int32_t numGems) {
    if (_gemIcon != nullptr) {
        // Compares with the previously shown count, so _lastGems may only be updated afterwards:
        // 10 to 11 hops, 11 to 6 dips.
        if (_lastGems < numGems) {
            _gemIcon->DoEarnGemsAnim();
        } else {
            _gemIcon->DoLooseGemsAnim();
        }
    }
    _lastGems = numGems;
    if (_gemsText != nullptr) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, numGems).ptr;
        _gemsText->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
}

}  // namespace ui
