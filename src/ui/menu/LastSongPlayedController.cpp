/*
 * Finds the list entry of the last played song by name and replays its stars. It does nothing when
 * no song was played or the list has no such entry.
 */
#include "ui/menu/LastSongPlayedController.h"

#include "data/UserData.h"
#include "ui/menu/SongUI.h"

namespace ui {

void LastSongPlayedController::Start(const std::vector<SongUI*>& songsUI,
                                     const data::UserData& userData) {
    if (userData._lastSongPlayed == nullptr) {
        return;
    }
    const std::string& name = userData._lastSongPlayed->_name;
    SongUI* entry = LastSongPlayedExists(songsUI, name);
    if (entry == nullptr) {
        return;
    }
    // The stars come from the user's record looked up by name; without one the entry stays as it
    // is.
    if (const auto record = userData.GetSongDataOf(name)) {
        entry->UpdateStarsWithVFX(record->_stars);
    }
}

SongUI* LastSongPlayedController::LastSongPlayedExists(const std::vector<SongUI*>& songsUI,
                                                       std::string_view songName) {
    for (SongUI* entry : songsUI) {
        if (entry != nullptr && entry->_songData != nullptr &&
            entry->_songData->_name == songName) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace ui
