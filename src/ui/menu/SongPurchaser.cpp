#include "ui/menu/SongPurchaser.h"

#include "data/SongData.h"
#include "gameplay/gems/GemsController.h"

namespace ui {

bool SongPurchaser::PurchaseSong(data::SongData& data) {
    // A song already owned is not paid for twice (a second press landing before the entry
    // changed); a negative price from a damaged record would pay the player for the song.
    if (data._avaiable) {
        return true;
    }
    if (data._price < 0 || !gemsController.CanSubstract(data._price)) {
        return false;
    }
    gemsController.SubstractGems(data._price);
    data._avaiable = true;
    return true;
}

void SongPurchaser::UnlockSong(data::SongData& data) {
    data._avaiable = true;
}

}  // namespace ui
