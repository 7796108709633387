#pragma once

#include "engine/core/Event.h"
#include "services/RewardedAdFlow.h"

namespace services {

// The extra-gems flow of the win screen: asks for an ad and reports its outcome at the end of
// the frame it arrived in.
class ExtraGemsAdsController : public RewardedAdFlow {
public:
    explicit ExtraGemsAdsController(engine::GameObject& owner);

    // The extra-gems control.
    void ShowRewardedAdd();

    engine::Event<> OnRewardEarned;
    engine::Event<> OnRewardClosed;

protected:
    void RaiseRewardEarned() override;
    void RaiseRewardClosed() override;
};

}  // namespace services
