#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gameplay/level/OnsetTrack.h"

namespace engine {
class AudioClip;
}

namespace gameplay {

// One playable song, authored content, read-only while the game runs. Holders share the clip
// and the rhythm data; _name must equal the asset name the song is stored under.
struct Song {
    std::string _name;
    std::shared_ptr<engine::AudioClip> _clip;
    std::shared_ptr<const OnsetTrack> _rythmData;
    bool _unlockeableByGems = false;  // true: bought with _price gems; false: unlocked by an ad
    std::int32_t _price = 0;          // gems
};

}  // namespace gameplay
