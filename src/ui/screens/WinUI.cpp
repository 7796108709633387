/*
 * Pays out a win and leads the player off the win screen. Show pays the base reward and makes the
 * extra one available again; the ad controller's OnRewardEarned then triggers
 * CollectExtraRewardGems. The way back to the menu is taken when the ad closes or the extra gems'
 * animation finishes, and is announced by OnBackToMainMenu. The gem reward should have its wallet
 * before the first Show, either through Initialize or set directly.
 */
#include "ui/screens/WinUI.h"

#include <charconv>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/fx/ParticleEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/ExtraGemsAdsController.h"
#include "ui/screens/GemsReward.h"
#include "ui/screens/NoThanksButton.h"

namespace ui {

namespace {

void SetNumber(engine::Text* text, std::int32_t value) {
    if (text == nullptr) {
        return;
    }
    char digits[16];
    // The longest value, -2147483648, takes 11 characters, so 16 are enough and the conversion
    // cannot run out of room. No terminator is written, hence the explicit length.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

}  // namespace

void WinUI::Awake() {
    UIPanel::Awake();
    engine::GameObject& self = GetGameObject();
    _gemsReward = self.GetComponentInChildren<GemsReward>(true);
    _noThanksButton = self.GetComponentInChildren<NoThanksButton>(true);
    SetNumber(_rewardText, _baseReward);
    SetNumber(_extraRewardText, _extraReward);
    _confettiVFX = self.GetComponentInChildren<engine::ParticleEffect>(true);
    _extraGemsReward = self.GetComponentInChildren<services::ExtraGemsAdsController>(true);
    if (_gemsReward == nullptr) {
        engine::Log::WarningFormat(
            "WinUI on '%s' has no GemsReward among its children: the win pays no gems. Add one.",
            self.Name().c_str());
    }
    if (_extraGemsReward != nullptr) {
        _rewardEarned =
            _extraGemsReward->OnRewardEarned.Connect([this] { CollectExtraRewardGems(); });
        _rewardClosed = _extraGemsReward->OnRewardClosed.Connect([this] { BackToMainMenu(); });
    }
}

void WinUI::OnDestroy() {
    _rewardEarned.Release();
    _rewardClosed.Release();
    _extraGemsLanded.Release();
}

void WinUI::Show() {
    UIPanel::Show();
    // Each showing counts as a new win: the extra reward can be earned again, and the base reward
    // is paid on every call.
    _extraRewardCollected = false;
    CollectRewardGems();
    if (_extraRewardButton != nullptr) {
        _extraRewardButton->interactable = true;
    }
    if (_noThanksButton != nullptr) {
        _noThanksButton->Show();
    }
    if (_confettiVFX != nullptr) {
        _confettiVFX->Play();
    }
}

void WinUI::Hide() {
    UIPanel::Hide();
    if (_noThanksButton != nullptr) {
        _noThanksButton->Hide();
    }
}

void WinUI::Initialize(gameplay::GemsController& gemsController) {
    // Initialize may come before Awake has filled this pointer, so it is looked up here as well.
    if (_gemsReward == nullptr) {
        _gemsReward = GetGameObject().GetComponentInChildren<GemsReward>(true);
    }
    if (_gemsReward != nullptr) {
        _gemsReward->_gemsController = &gemsController;
    }
}

void WinUI::CollectRewardGems() {
    // The text is the starting point of the flying gems, so without it no reward is collected.
    if (_gemsReward != nullptr && _rewardText != nullptr) {
        _gemsReward->CollectRewardFrom(_baseReward, _rewardText->GetTransform());
    }
}

void WinUI::CollectExtraRewardGems() {
    if (_extraRewardCollected) {
        engine::Log::Warning(
            "Extra gems were already paid for this win; a second reward is "
            "ignored.");
        return;
    }
    // Set before paying, so a second report that arrives during the payment is already turned
    // away.
    _extraRewardCollected = true;
    if (_gemsReward != nullptr && _extraRewardText != nullptr) {
        _gemsReward->CollectRewardFrom(_extraReward, _extraRewardText->GetTransform());
    }
    if (_extraRewardButton != nullptr) {
        _extraRewardButton->interactable = false;
    }
    if (_gemsReward != nullptr) {
        // Assigning replaces any earlier connection. Without a gem reward there is no animation to
        // wait for, and the ad's closing is what leads back to the menu.
        _extraGemsLanded = _gemsReward->OnCollectionAnimFinished.Connect(
            [this] { HandleExtraGemsAnimFinished(); });
    }
}

void WinUI::HandleExtraGemsAnimFinished() {
    BackToMainMenu();
    _extraGemsLanded.Release();
}

void WinUI::BackToMainMenu() {
    // So the screen leaves once, whichever comes first: the ad's closing or the last gem.
    _extraGemsLanded.Release();
    OnBackToMainMenu.Raise();
}

void WinUI::ContinueLevelWithLoop() {
    OnContinueLevelWithLoop.Raise();
    engine::Log::Info("Continue with loop");
}

}  // namespace ui
