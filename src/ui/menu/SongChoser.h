#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "ui/menu/LastSongPlayedController.h"
#include "ui/menu/SongPurchaser.h"

namespace data {
class SongData;
class UserData;
}  // namespace data
namespace engine {
class GridLayoutGroup;
class RectTransform;
}  // namespace engine
namespace gameplay {
class GemsController;
struct Song;
}  // namespace gameplay
namespace services {
class SongAdsController;
}

namespace ui {

class SongPreviewController;
class SongUI;

// The scrolling song list: one entry per song, made from the entry template and placed by the
// grid layout on the list's content object; buys songs with gems, unlocks them through the
// song ad flow on the same object, and reports the song the player chose to play.
// Entry i shows song i with record i of the player record, the record itself.
class SongChoser : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongChoser)
    using Component::Component;

    void OnDestroy() override;

    void Initialize(data::UserData& userData,
                    const std::vector<std::shared_ptr<gameplay::Song>>& songs,
                    gameplay::GemsController& gemsController,
                    const std::shared_ptr<gameplay::Song>& tutorialSong);
    void Show(data::UserData& userData);
    void Hide();

    // Copies of every entry's record, in entry order, for the player record's update.
    [[nodiscard]] std::vector<std::shared_ptr<data::SongData>> GetSongsData() const;
    [[nodiscard]] const std::vector<std::shared_ptr<gameplay::Song>>& GetSongs() const {
        return _songs;
    }
    [[nodiscard]] SongUI* GetDefaultSongUI() const { return _defaultSongUI; }
    [[nodiscard]] const std::vector<SongUI*>& GetSongsUI() const { return _songsUI; }
    [[nodiscard]] engine::EventSink<const gameplay::Song*, data::SongData*> SongSelectedSink()
        const {
        return OnSongSelected.Sink();
    }

    // The content's height for its entries: _extraSize + one cell per entry.
    void SetSizeBySongs();

    engine::Event<const gameplay::Song*, data::SongData*> OnSongSelected;

    float _extraSize = 50.0f;
    engine::Prefab _SongUIPrefab;
    SongUI* _defaultSongUI = nullptr;
    std::vector<std::shared_ptr<gameplay::Song>> _songs;
    std::vector<SongUI*> _songsUI;
    SongPreviewController* _previewController = nullptr;
    std::unique_ptr<SongPurchaser> _songPurchaser;
    SongUI* _songOnPreview = nullptr;
    std::unique_ptr<LastSongPlayedController> _lastSongController;
    services::SongAdsController* _songAds = nullptr;
    // The player record the list was last shown with (the keys start from its last song).
    data::UserData* _lastUserData = nullptr;

    void SongSelected(const gameplay::Song* song, data::SongData* songData);
    void PlayPreview(const gameplay::Song* song, SongUI* songUI);
    void TryPurchaseSong(SongUI* songUI, data::SongData* data);
    void TryUnlockSong(SongUI* songUI, data::SongData* data);
    void HandleRewardEarned(SongUI* songUI, data::SongData* data);
    void HandleRewardClosed(SongUI* songUI, data::SongData* data);
    void HandlePreviewFinished();

    // A song that joined the list after it was built (a song added to the player's library):
    // its entry goes at the end, with `record`, which the caller has appended to the player
    // record's songs in the same place.
    void AddSong(std::shared_ptr<gameplay::Song> song, std::shared_ptr<data::SongData> record);

private:
    // Makes entry i for song i and `record`, subscribed to; none when it cannot be made.
    SongUI* MakeEntry(std::size_t i, std::shared_ptr<data::SongData> record);
    [[nodiscard]] SongUI* SearchForDefaultSong(std::string_view name) const;
    // Shows the entry's control for its record again (the record the event carried).
    static void Refresh(SongUI* songUI, data::SongData* data);
};

}  // namespace ui
