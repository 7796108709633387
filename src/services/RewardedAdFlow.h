#pragma once

#include <optional>

#include "engine/scene/Component.h"
#include "gameplay/level/RewardType.h"
#include "services/AdsController.h"

namespace services {

// What the three rewarded-ad flows share: at Start a relay of `_rewardType` attached to the ad
// manager, detached when the component is destroyed; the relay's outcomes are passed on at the
// end of the frame in which they arrived, through the flow's own events (RaiseRewardEarned /
// RaiseRewardClosed). A destroyed or inactive flow delivers nothing.
class RewardedAdFlow : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;

    void HandleRewardEarned();
    void HandleRewardClosed();

    gameplay::RewardType _rewardType;

protected:
    RewardedAdFlow(engine::GameObject& owner, gameplay::RewardType defaultRewardType);

    engine::Routine InvokeRewardEarned();
    engine::Routine InvokeRewardClosed();
    virtual void RaiseRewardEarned() = 0;
    virtual void RaiseRewardClosed() = 0;

    // Made at Start; empty before.
    std::optional<AdsController> _adsController;
};

}  // namespace services
