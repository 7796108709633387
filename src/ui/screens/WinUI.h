#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "ui/screens/UIPanel.h"

namespace engine {
class Button;
class ParticleEffect;
class Text;
}  // namespace engine
namespace gameplay {
class GemsController;
}
namespace services {
class ExtraGemsAdsController;
}

namespace ui {

class GemsReward;
class NoThanksButton;

// The win screen, shown when a lost level had looped at least once: pays the base reward as
// flying gems, offers the extra reward for a rewarded ad (once per win), the continue with loop
// and, after a delay, a way back to the main menu.
class WinUI : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(WinUI)
    using UIPanel::Show;
    using UIPanel::UIPanel;

    void Awake() override;
    void OnDestroy() override;

    void Show() override;
    void Hide() override;
    // Hands the wallet to the gem reward.
    void Initialize(gameplay::GemsController& gemsController);
    void CollectRewardGems();
    void CollectExtraRewardGems();
    void HandleExtraGemsAnimFinished();
    void BackToMainMenu();
    void ContinueLevelWithLoop();

    engine::Event<> OnBackToMainMenu;
    engine::Event<> OnContinueLevelWithLoop;

    std::int32_t _baseReward = 50;
    std::int32_t _extraReward = 50;
    engine::Button* _extraRewardButton = nullptr;
    engine::Text* _rewardText = nullptr;
    engine::Text* _extraRewardText = nullptr;
    engine::ParticleEffect* _confettiVFX = nullptr;
    NoThanksButton* _noThanksButton = nullptr;
    GemsReward* _gemsReward = nullptr;
    services::ExtraGemsAdsController* _extraGemsReward = nullptr;

private:
    // The extra reward is paid once per showing, also if the ad service reports it twice.
    bool _extraRewardCollected = false;
    // Connections rather than plain subscriptions: the ad flow and the gem reward are children,
    // and children are destroyed before their parent's OnDestroy runs.
    engine::ScopedConnection _rewardEarned;
    engine::ScopedConnection _rewardClosed;
    engine::ScopedConnection _extraGemsLanded;
};

}  // namespace ui
