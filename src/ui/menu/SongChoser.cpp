/*
 * Builds a menu list with one entry per song from a template, listens to the entries' events and
 * sends each request on: play to OnSongSelected, excerpts to the preview controller, purchases to
 * the purchaser and unlocks to the ad flow. The song list, the entry list and the player's records
 * are paired by index, so a song without an entry keeps a null slot instead of being removed.
 * Purchases and earned rewards write to the record the entry shares with the player data, and
 * Refresh then redraws that entry. Initialize creates the helpers; until it has run, the handlers
 * skip the ones that are null.
 */
#include "ui/menu/SongChoser.h"

#include "data/SongData.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/level/Song.h"
#include "services/SongAdsController.h"
#include "ui/menu/SongPreviewController.h"
#include "ui/menu/SongUI.h"

namespace ui {

namespace {
// An index past the end of the records answers null, which MakeEntry treats as a song without a
// record and Show as nothing new to display.
std::shared_ptr<data::SongData> RecordAt(const data::UserData& userData, std::size_t i) {
    return i < userData._songsData.size() ? userData._songsData[i] : nullptr;
}
}  // namespace

void SongChoser::Initialize(data::UserData& userData,
                            const std::vector<std::shared_ptr<gameplay::Song>>& songs,
                            gameplay::GemsController& gemsController,
                            const std::shared_ptr<gameplay::Song>& tutorialSong) {
    _lastUserData = &userData;
    _previewController = GetGameObject().GetComponentInChildren<SongPreviewController>(true);
    if (_previewController != nullptr) {
        // The controller looks up its audio source here, so this must come before the first
        // excerpt is requested.
        _previewController->Initialize();
        _previewController->OnPreviewFinished.Subscribe(this, &SongChoser::HandlePreviewFinished);
    }
    _songPurchaser = std::make_unique<SongPurchaser>(gemsController);
    _songs = songs;

    // Every song gets a slot before any entry is made, so the indices still match when the
    // template is missing or MakeEntry answers null.
    _songsUI.assign(_songs.size(), nullptr);
    if (!_SongUIPrefab) {
        engine::Log::Warning(
            "SongChoser has no entry template (_SongUIPrefab); the list stays empty");
    }
    for (std::size_t i = 0; i < _songs.size() && _SongUIPrefab; ++i) {
        _songsUI[i] = MakeEntry(i, RecordAt(userData, i));
    }

    _lastSongController = std::make_unique<LastSongPlayedController>();

    _songAds = GetComponent<services::SongAdsController>();
    if (_songAds != nullptr) {
        _songAds->OnRewardedEarned.Subscribe(this, &SongChoser::HandleRewardEarned);
        _songAds->OnRewardedClosed.Subscribe(this, &SongChoser::HandleRewardClosed);
    }

    // The search goes through the finished entries, so it has to follow the loop above. It stays
    // null when the tutorial song has no entry.
    _defaultSongUI = tutorialSong != nullptr ? SearchForDefaultSong(tutorialSong->_name) : nullptr;
    SetSizeBySongs();
}

SongUI* SongChoser::MakeEntry(std::size_t i, std::shared_ptr<data::SongData> record) {
    const gameplay::Song* song = _songs[i].get();
    if (song == nullptr || record == nullptr) {
        // Records pair with songs by index; one missing would pair every later song wrongly
        // if the list went on counting, so the entry is left out and its slot stays empty.
        engine::Log::WarningFormat(
            "Song \"%s\" has no record in the player data (song %zu of the list); its entry "
            "is left out",
            song != nullptr ? song->_name.c_str() : "", i + 1);
        return nullptr;
    }
    engine::GameObject& entry = GetRuntime().Instantiate(_SongUIPrefab);
    entry.GetTransform().SetParent(&GetTransform(), true);
    entry.SetName(song->_name);
    auto* songUI = entry.GetComponent<SongUI>();
    if (songUI == nullptr) {
        engine::Log::Warning("The song entry template has no SongUI; its entries do nothing");
        return nullptr;
    }
    songUI->Initialize(song, std::move(record));
    // The entry only raises events; these four subscriptions are what make its controls do
    // anything.
    songUI->OnSongChosen.Subscribe(this, &SongChoser::SongSelected);
    songUI->OnPlayPreview.Subscribe(this, &SongChoser::PlayPreview);
    songUI->OnBuySong.Subscribe(this, &SongChoser::TryPurchaseSong);
    songUI->OnUnlockSong.Subscribe(this, &SongChoser::TryUnlockSong);
    return songUI;
}

void SongChoser::AddSong(std::shared_ptr<gameplay::Song> song,
                         std::shared_ptr<data::SongData> record) {
    if (!_SongUIPrefab) {
        return;
    }
    _songs.push_back(std::move(song));
    // MakeEntry reads the song from _songs, so the song is appended first: with 12 songs in the
    // list, the new one sits at index 12 and size() - 1 gives 12. A null result is pushed as well,
    // to keep both lists the same length.
    _songsUI.push_back(MakeEntry(_songs.size() - 1, std::move(record)));
    SetSizeBySongs();
}

void SongChoser::OnDestroy() {
    // The entries are below the list and were destroyed, with their events, before it; the ad
    // flow shares its object and is still there.
    _songsUI.clear();
    _defaultSongUI = nullptr;
    _songOnPreview = nullptr;
    _previewController = nullptr;  // below the list: gone with its event
    if (_songAds != nullptr) {
        _songAds->OnRewardedEarned.Unsubscribe(this, &SongChoser::HandleRewardEarned);
        _songAds->OnRewardedClosed.Unsubscribe(this, &SongChoser::HandleRewardClosed);
    }
}

void SongChoser::Show(data::UserData& userData) {
    // Set before the object is activated, because the key navigation reads this record in its
    // OnEnable to choose its starting entry.
    _lastUserData = &userData;
    GetGameObject().SetActive(true);
    for (std::size_t i = 0; i < _songsUI.size(); ++i) {
        if (_songsUI[i] != nullptr) {
            // The records are paired again by index, since this player data need not be the object
            // the entries were built from. An entry with no record at its index keeps the one it
            // holds.
            if (auto record = RecordAt(userData, i)) {
                _songsUI[i]->UpdateData(std::move(record));
            }
        }
    }
    if (_lastSongController != nullptr) {
        _lastSongController->Start(_songsUI, userData);
    }
}

void SongChoser::Hide() {
    GetGameObject().SetActive(false);
}

std::vector<std::shared_ptr<data::SongData>> SongChoser::GetSongsData() const {
    std::vector<std::shared_ptr<data::SongData>> copies;
    copies.reserve(_songsUI.size());
    for (const SongUI* songUI : _songsUI) {
        if (songUI != nullptr && songUI->_songData != nullptr) {
            // Each copy is a separate object, so replacing a field in it leaves the entry's record
            // alone. Empty slots add nothing: three slots with the middle one empty give two
            // copies.
            copies.push_back(std::make_shared<data::SongData>(*songUI->_songData));
        }
    }
    return copies;
}

void SongChoser::SetSizeBySongs() {
    auto* rect = GetComponent<engine::RectTransform>();
    auto* grid = GetComponent<engine::GridLayoutGroup>();
    if (rect == nullptr || grid == nullptr) {
        return;
    }
    // Slots are counted whether or not they hold an entry. With the default extra size of 50 and
    // cells 120 high, ten slots give 50 + 1200 = 1250.
    rect->SetHeight(_extraSize + grid->cellSize.y * static_cast<float>(_songsUI.size()));
}

SongUI* SongChoser::SearchForDefaultSong(std::string_view name) const {
    for (SongUI* songUI : _songsUI) {
        if (songUI != nullptr && songUI->_song != nullptr && songUI->_song->_name == name) {
            return songUI;
        }
    }
    return nullptr;
}

// The controller's StopPreview raises no finish event, so the icon has to be stopped here
// separately. Both are stopped before listeners hear of the choice.
void SongChoser::SongSelected(const gameplay::Song* song, data::SongData* songData) {
    if (_songOnPreview != nullptr) {
        _songOnPreview->StopPreview();
    }
    if (_previewController != nullptr) {
        _previewController->StopPreview();
    }
    OnSongSelected.Raise(song, songData);
}

void SongChoser::PlayPreview(const gameplay::Song* song, SongUI* songUI) {
    // The entry has just set its own icon spinning: stopping "the previous" one when it is the
    // same entry would leave its excerpt playing under a still icon.
    if (_songOnPreview != songUI) {
        HandlePreviewFinished();
    }
    // Recorded before playback starts, so that a finish event stops the icon of the entry now
    // playing. PlayNewPreview ends the old excerpt silently, so no late finish arrives for it.
    _songOnPreview = songUI;
    if (_previewController != nullptr) {
        _previewController->PlayNewPreview(song != nullptr ? song->_clip : nullptr);
    }
}

// Stops only the icon. _songOnPreview stays set, so this can run again for the same entry, which
// merely resets an icon that is already still.
void SongChoser::HandlePreviewFinished() {
    if (_songOnPreview != nullptr) {
        _songOnPreview->StopPreview();
    }
}

void SongChoser::TryPurchaseSong(SongUI* songUI, data::SongData* data) {
    // The result is ignored because the redraw reads the record itself: a refused purchase leaves
    // it unchanged and the entry shows the same control as before.
    if (data != nullptr && _songPurchaser != nullptr) {
        (void)_songPurchaser->PurchaseSong(*data);
    }
    Refresh(songUI, data);
}

void SongChoser::TryUnlockSong(SongUI* songUI, data::SongData* data) {
    if (_songAds != nullptr) {
        // Nothing is unlocked at this point; the record changes only when the reward event reaches
        // HandleRewardEarned.
        _songAds->UnlockSongByReardingAd(songUI, data);
    }
}

void SongChoser::HandleRewardEarned(SongUI* songUI, data::SongData* data) {
    if (data != nullptr) {
        // The record is updated even if the event carries no entry; only the redraw needs both.
        data->_avaiable = true;
    }
    Refresh(songUI, data);
}

void SongChoser::HandleRewardClosed(SongUI* songUI, data::SongData* data) {
    Refresh(songUI, data);
}

void SongChoser::Refresh(SongUI* songUI, data::SongData* data) {
    if (songUI == nullptr || data == nullptr) {
        return;
    }
    // The events carry the entry's own record; the entry keeps holding it.
    if (songUI->_songData.get() == data) {
        // The parameter is taken by value, so it holds its own reference while UpdateData replaces
        // the member with the same record.
        songUI->UpdateData(songUI->_songData);
    }
}

}  // namespace ui
