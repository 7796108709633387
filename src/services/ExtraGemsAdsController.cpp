/*
 * Ties the rewarded-ad flow to GetMoreGems: a request goes out through the relay, or nowhere while
 * there is none, and the overridden hooks raise the public events.
 */
#include "services/ExtraGemsAdsController.h"

namespace services {

ExtraGemsAdsController::ExtraGemsAdsController(engine::GameObject& owner)
    : RewardedAdFlow(owner, gameplay::RewardType::GetMoreGems) {}

void ExtraGemsAdsController::ShowRewardedAdd() {
    if (_adsController) {
        _adsController->ShowRewardedVideo();
    }
}

void ExtraGemsAdsController::RaiseRewardEarned() {
    OnRewardEarned.Raise();
}

void ExtraGemsAdsController::RaiseRewardClosed() {
    OnRewardClosed.Raise();
}

}  // namespace services
