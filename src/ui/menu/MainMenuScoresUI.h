#pragma once

#include "engine/scene/Component.h"

namespace data {
class UserData;
}
namespace engine {
class Text;
}

namespace ui {

// The menu's scores line: the score of the last song played (a single space when there is
// none) and the best score over all songs.
class MainMenuScoresUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(MainMenuScoresUI)
    using Component::Component;

    void Show(const data::UserData& userData);

    engine::Text* _lastSongScoreText = nullptr;
    engine::Text* _highestScoreText = nullptr;
};

}  // namespace ui
