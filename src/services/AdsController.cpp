/*
 * Forwards one reward type's share of the ad manager's events. Subscribe hooks both handlers to
 * the manager, ShowRewardedVideo sends the stored type out with the request, and the handlers
 * compare the type that comes back against it before raising the relay's own argument-free events.
 */
#include "services/AdsController.h"

#include "engine/core/Log.h"
#include "services/AdMediationManager.h"

namespace services {

AdsController::AdsController(gameplay::RewardType rewardToHandle)
    : _rewardToHandle(rewardToHandle) {}

void AdsController::Subscribe() {
    // The manager is looked up only at this moment, so a relay that subscribes while _Instance is
    // null hears no outcomes until Subscribe is called again.
    AdMediationManager* manager = AdMediationManager::_Instance;
    if (manager == nullptr) {
        engine::Log::Warning("AdsController: no ad mediation manager; rewarded ads are off");
        return;
    }
    _earned = manager->OnRewardedEarned.Connect(
        [this](gameplay::RewardType type) { HandleRewardEarned(type); });
    _closed = manager->OnRewardedClosed.Connect(
        [this](gameplay::RewardType type) { HandleRewardClosed(type); });
}

void AdsController::Unsubscribe() {
    _earned.Release();
    _closed.Release();
}

void AdsController::ShowRewardedVideo() {
    if (AdMediationManager* manager = AdMediationManager::_Instance) {
        manager->ShowRewardedAd(_rewardToHandle);
    }
}

void AdsController::HandleRewardEarned(gameplay::RewardType type) {
    if (type == _rewardToHandle) {
        OnRewardedEarned.Raise();
    }
}

void AdsController::HandleRewardClosed(gameplay::RewardType type) {
    if (type == _rewardToHandle) {
        OnRewardedClosed.Raise();
    }
}

bool AdsController::IsRewardTypeUnlockSong(gameplay::RewardType type) const {
    return type == _rewardToHandle;
}

}  // namespace services
