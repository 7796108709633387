/*
 * Builds a song's progress record, from separate values or as a copy of another.
 */
#include "data/SongData.h"

#include <utility>

namespace data {

// Missing highscores become three zeros, so _highscores starts out non-null.
SongData::SongData(std::string name, std::shared_ptr<Highscores> highscores, float timesPlayed,
                   bool avaiable, std::int32_t stars, bool unlockeablebyGems, std::int32_t price)
    : _name(std::move(name)),
      _highscores(highscores ? std::move(highscores) : std::make_shared<Highscores>()),
      _timesPlayed(timesPlayed),
      _avaiable(avaiable),
      _unlockeableByGems(unlockeablebyGems),
      _stars(stars),
      _price(price) {}

// Stars and price are fixed at the time of copying, while a highscore written through either
// record shows in both.
SongData::SongData(const SongData& data)
    : _name(data._name),
      _highscores(data._highscores),
      _timesPlayed(data._timesPlayed),
      _avaiable(data._avaiable),
      _unlockeableByGems(false),
      _stars(data._stars),
      _price(data._price) {}

}  // namespace data
