#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace ui {

// Gives the leaderboard control the icon of the platform the game is built for.
class LeaderBoardUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(LeaderBoardUI)
    using Component::Component;

    void Awake() override;

    [[nodiscard]] const std::string& GetSpriteByPlatform() const;

    // Sprite names.
    std::string _androidIcon;
    std::string _iosIcon;
    std::string _genericIcon;
};

}  // namespace ui
