/*
 * Passes the outcomes of the base flow on as the results screen's own events, and asks the ad
 * relay for the video unless testing.
 */
#include "services/ResultsAdsController.h"

namespace services {

ResultsAdsController::ResultsAdsController(engine::GameObject& owner)
    : RewardedAdFlow(owner, gameplay::RewardType::ContinuePlaying) {}

void ResultsAdsController::ShowRewardedAdd() {
    // The early return skips OnTryRewardedAd too, so its listeners hear nothing in test mode.
    if (_IsTesting) {
        StartRoutine(InvokeRewardEarned());
        return;
    }
    OnTryRewardedAd.Raise();
    if (_adsController) {
        _adsController->ShowRewardedVideo();
    }
}

void ResultsAdsController::RaiseRewardEarned() {
    OnRewardEarned.Raise();
}

void ResultsAdsController::RaiseRewardClosed() {
    OnRewardClosed.Raise();
}

}  // namespace services
