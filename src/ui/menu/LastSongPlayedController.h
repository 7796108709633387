#pragma once

#include <string_view>
#include <vector>

namespace data {
class UserData;
}

namespace ui {

class SongUI;

// The highlight of the song just played: its entry lights its stars again, with their effect,
// when the list comes back after a level.
class LastSongPlayedController {
public:
    void Start(const std::vector<SongUI*>& songsUI, const data::UserData& userData);
    // The first entry whose record is named exactly songName, or nullptr.
    [[nodiscard]] static SongUI* LastSongPlayedExists(const std::vector<SongUI*>& songsUI,
                                                      std::string_view songName);
};

}  // namespace ui
