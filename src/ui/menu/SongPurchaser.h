#pragma once

namespace data {
class SongData;
}
namespace gameplay {
class GemsController;
}

namespace ui {

// The gem price rule of the song list: a song is bought only when the wallet can pay all of it.
class SongPurchaser {
public:
    explicit SongPurchaser(gameplay::GemsController& gemsController)
        : gemsController(gemsController) {}

    // Takes the price and makes the song available, or changes nothing and answers false. An
    // available song costs nothing more.
    bool PurchaseSong(data::SongData& data);
    // Makes the song available without paying.
    void UnlockSong(data::SongData& data);

    gameplay::GemsController& gemsController;
};

}  // namespace ui
