#include "services/SongAdsController.h"

namespace services {

SongAdsController::SongAdsController(engine::GameObject& owner)
    : RewardedAdFlow(owner, gameplay::RewardType::UnlockSong) {}

void SongAdsController::UnlockSongByReardingAd(ui::SongUI* songUI, data::SongData* songData) {
    songUIRef = songUI;
    songDataRef = songData;
    if (_adsController) {
        _adsController->ShowRewardedVideo();
    }
}

// The references as they are now, not as they were when the ad was asked for.
void SongAdsController::RaiseRewardEarned() {
    OnRewardedEarned.Raise(songUIRef, songDataRef);
}

void SongAdsController::RaiseRewardClosed() {
    OnRewardedClosed.Raise(songUIRef, songDataRef);
}

}  // namespace services
