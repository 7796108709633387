#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace data {
class SongData;
}
namespace engine {
class AudioSource;
class Slider;
}  // namespace engine
namespace gameplay {
class GemsSpawner;
class PlayableSong;
}  // namespace gameplay

namespace ui {

class SongStar;

// How far into the song the player is, with three stars at a third, two thirds and the end.
// Writes the stars earned into the song's record (never fewer) and starts the gem spawner once
// the song has a star.
class ProgressBar : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(ProgressBar)
    using Component::Component;

    void Initialize(gameplay::PlayableSong& levelSong, data::SongData& songData,
                    gameplay::GemsSpawner& levelGemSpawner);
    void Update() override;
    void UpdateProgress(const engine::AudioSource& source, data::SongData& songData);
    void UpdateStars(const data::SongData& songData);
    void CheckForGemSpawnerEnable(std::int32_t numstars, const gameplay::PlayableSong& levelSong);
    void RestartBar();
    // The level's song is going: the bar stops reading it.
    void HandleLevelDestroy();

    // Stars earned at a progress in [0, 1]: star k from (k - 0.01) / 3.
    [[nodiscard]] static std::int32_t StarsAt(float progress);

    engine::Slider* _slider = nullptr;
    gameplay::PlayableSong* song = nullptr;
    data::SongData* data = nullptr;
    bool _needToUpdateStars = true;
    std::vector<SongStar*> _stars;
    gameplay::GemsSpawner* gemSpawner = nullptr;
};

}  // namespace ui
