/*
 * Links one ad relay to a component: Start makes and connects it, its outcomes enter the Handle
 * methods, and each starts a routine that waits for the end of the frame before calling the
 * derived class's Raise method. OnDestroy undoes the links.
 */
#include "services/RewardedAdFlow.h"

namespace services {

RewardedAdFlow::RewardedAdFlow(engine::GameObject& owner, gameplay::RewardType defaultRewardType)
    : Component(owner), _rewardType(defaultRewardType) {}

void RewardedAdFlow::Start() {
    _adsController.emplace(_rewardType);
    _adsController->OnRewardedEarned.Subscribe(this, &RewardedAdFlow::HandleRewardEarned);
    _adsController->OnRewardedClosed.Subscribe(this, &RewardedAdFlow::HandleRewardClosed);
    // Comes after both handlers are attached, so no outcome can reach the relay unheard.
    _adsController->Subscribe();
}

void RewardedAdFlow::OnDestroy() {
    // Empty when the component is destroyed before Start ran.
    if (!_adsController) {
        return;
    }
    _adsController->OnRewardedEarned.Unsubscribe(this, &RewardedAdFlow::HandleRewardEarned);
    _adsController->OnRewardedClosed.Unsubscribe(this, &RewardedAdFlow::HandleRewardClosed);
    _adsController->Unsubscribe();
}

void RewardedAdFlow::HandleRewardEarned() {
    StartRoutine(InvokeRewardEarned());
}

void RewardedAdFlow::HandleRewardClosed() {
    StartRoutine(InvokeRewardClosed());
}

engine::Routine RewardedAdFlow::InvokeRewardEarned() {
    co_await engine::EndOfFrame{};
    RaiseRewardEarned();
}

engine::Routine RewardedAdFlow::InvokeRewardClosed() {
    co_await engine::EndOfFrame{};
    RaiseRewardClosed();
}

}  // namespace services
