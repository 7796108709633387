#pragma once

#include "engine/core/Event.h"
#include "gameplay/level/RewardType.h"

namespace services {

// The relay of one rewarded-ad flow: listens to the ad manager's outcomes, passes on only those
// of its own reward type, and asks the manager for ads on that type's behalf. A plain object,
// owned by its flow component; it reaches the manager through AdMediationManager::_Instance.
class AdsController {
public:
    explicit AdsController(gameplay::RewardType rewardToHandle);
    AdsController(const AdsController&) = delete;
    AdsController& operator=(const AdsController&) = delete;

    // Attach to / detach from the live manager's events (nothing to do without a manager).
    void Subscribe();
    void Unsubscribe();
    void ShowRewardedVideo();

    void HandleRewardEarned(gameplay::RewardType type);
    void HandleRewardClosed(gameplay::RewardType type);
    // Whether type is the one this relay handles.
    [[nodiscard]] bool IsRewardTypeUnlockSong(gameplay::RewardType type) const;

    engine::Event<> OnRewardedEarned;
    engine::Event<> OnRewardedClosed;

    const gameplay::RewardType _rewardToHandle;

private:
    // Connections rather than delegates: they let go safely if the manager is destroyed first.
    engine::ScopedConnection _earned;
    engine::ScopedConnection _closed;
};

}  // namespace services
