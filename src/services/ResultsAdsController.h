#pragma once

#include "engine/core/Event.h"
#include "services/RewardedAdFlow.h"

namespace services {

// The continue-the-level flow of the results screen. Announces the request (OnTryRewardedAd)
// before asking for the ad; in test mode it grants the reward at the end of the frame without
// any ad.
class ResultsAdsController : public RewardedAdFlow {
public:
    explicit ResultsAdsController(engine::GameObject& owner);

    // The continue-by-ad control.
    void ShowRewardedAdd();

    engine::Event<> OnTryRewardedAd;
    engine::Event<> OnRewardEarned;
    engine::Event<> OnRewardClosed;

    bool _IsTesting = false;

protected:
    void RaiseRewardEarned() override;
    void RaiseRewardClosed() override;
};

}  // namespace services
