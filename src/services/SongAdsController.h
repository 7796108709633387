#pragma once

#include "engine/core/Event.h"
#include "services/RewardedAdFlow.h"

namespace data {
class SongData;
}  // namespace data

namespace ui {
class SongUI;
}  // namespace ui

namespace services {

// The unlock-a-song flow of the song list: remembers the entry and record of the latest
// request and reports the outcome of its ad with them, at the end of the frame it arrived in.
class SongAdsController : public RewardedAdFlow {
public:
    explicit SongAdsController(engine::GameObject& owner);

    // The song chooser asks to unlock this entry by watching an ad; a later request replaces it.
    void UnlockSongByReardingAd(ui::SongUI* songUI, data::SongData* songData);

    engine::Event<ui::SongUI*, data::SongData*> OnRewardedEarned;
    engine::Event<ui::SongUI*, data::SongData*> OnRewardedClosed;

    ui::SongUI* songUIRef = nullptr;
    data::SongData* songDataRef = nullptr;

protected:
    void RaiseRewardEarned() override;
    void RaiseRewardClosed() override;
};

}  // namespace services
