#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace data {

// Highscore per difficulty, indexed by the difficulty's id (0, 1, 2). Shared by reference: the
// menu's progress snapshot holds the very array of the record it copies.
using Highscores = std::array<float, 3>;

// Progress of one song, shared by reference between the player record and the menu.
class SongData {
public:
    SongData(std::string name, std::shared_ptr<Highscores> highscores, float timesPlayed,
             bool avaiable, std::int32_t stars, bool unlockeablebyGems, std::int32_t price);
    // The menu's snapshot copy: shares the highscore array and leaves _unlockeableByGems false.
    explicit SongData(const SongData& data);
    SongData& operator=(const SongData&) = delete;

    std::string _name;
    std::shared_ptr<Highscores> _highscores;
    float _timesPlayed;
    bool _avaiable;
    bool _unlockeableByGems;
    std::int32_t _stars;
    std::int32_t _price;
};

}  // namespace data
