/*
 * Builds the player's record and searches its songs, which must not be null pointers.
 */
#include "data/UserData.h"

#include <utility>

namespace data {

// Copies the last song played into an object of its own.
UserData::UserData(std::vector<std::shared_ptr<SongData>> songsData, std::int32_t timesPlayed,
                   std::int32_t numGems, const LasSongPlayedData& lastSongPlayed)
    : _timesPlayed(timesPlayed),
      _numGems(numGems),
      _songsData(std::move(songsData)),
      _lastSongPlayed(
          std::make_shared<LasSongPlayedData>(lastSongPlayed._name, lastSongPlayed._score)) {}

// Looks at index 1 alone: scores of 90, 40 and 95 count as 40. Without songs the result is 0.
float UserData::GetHighestScoreOfAllSongs() const {
    float highest = 0.0f;
    for (const auto& song : _songsData) {
        const float score = (*song->_highscores)[1];
        if (score > highest) {
            highest = score;
        }
    }
    return highest;
}

// With duplicate names the first wins.
std::shared_ptr<SongData> UserData::GetSongDataOf(std::string_view name) const {
    for (const auto& song : _songsData) {
        if (song->_name == name) {
            return song;
        }
    }
    return nullptr;
}

}  // namespace data
