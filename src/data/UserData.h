#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "data/LasSongPlayedData.h"
#include "data/SongData.h"

namespace data {

// The root of the player's progress: one graph, loaded at start-up, changed in place by the
// menu and the screens, and written whole to the save file.
class UserData {
public:
    // Keeps a copy of lastSongPlayed, not the given object.
    UserData(std::vector<std::shared_ptr<SongData>> songsData, std::int32_t timesPlayed,
             std::int32_t numGems, const LasSongPlayedData& lastSongPlayed);

    // The best highscore at difficulty id 1 over all songs, never below 0.
    [[nodiscard]] float GetHighestScoreOfAllSongs() const;
    // The first song whose name matches exactly (case-sensitive), or nullptr.
    [[nodiscard]] std::shared_ptr<SongData> GetSongDataOf(std::string_view name) const;

    std::int32_t _timesPlayed;
    std::int32_t _numGems;
    std::vector<std::shared_ptr<SongData>> _songsData;
    std::shared_ptr<LasSongPlayedData> _lastSongPlayed;
};

}  // namespace data
