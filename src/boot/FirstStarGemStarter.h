#pragma once

#include "engine/scene/Component.h"

namespace data {
class SongData;
}
namespace gameplay {
class GameManager;
}

namespace boot {

// Stands in for the gameplay screen's progress bar where there is no screen yet (quick play,
// sprout-sim): each frame the song plays, it writes the stars earned so far into the song's
// record and, once the record has a star, keeps the gem spawner running. The bar's rule: star k
// from (k - 0.01) / 3 of the clip; stars never go down.
class FirstStarGemStarter : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(FirstStarGemStarter)

    using Component::Component;

    // After every level set-up; the record outlives the level.
    void Initialize(gameplay::GameManager& gameManager, data::SongData& songData);
    void Update() override;

private:
    gameplay::GameManager* _gameManager = nullptr;
    data::SongData* _songData = nullptr;
};

}  // namespace boot
