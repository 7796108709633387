#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace platform {

class LocalGameServices;

// The desktop's leaderboard screen: when the game asks the local game services for it, the
// best totals of "TotalLeaderboard" over everything else (the house ads aside), this player's
// line marked, until its close control is pressed. The builder lays out the widgets and hands
// them over; the object outlives scene loads, as the services do.
class LeaderboardOverlay : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(LeaderboardOverlay)

    static constexpr int kSortingOrder = 900;  // above the screens, under the house ads
    static constexpr const char* kLeaderboard = "TotalLeaderboard";
    static constexpr int kRows = 8;

    struct Row {
        engine::GameObject* root = nullptr;
        engine::Image* background = nullptr;
        engine::Text* rank = nullptr;
        engine::Text* player = nullptr;
        engine::Text* score = nullptr;
    };

    LeaderboardOverlay(engine::GameObject& owner, LocalGameServices& services);

    void Awake() override;
    void OnDestroy() override;
    // Escape closes it too, as the back key of a phone would.
    void Update() override;

    // Fills the lines from the services' totals and shows the screen.
    void Show();
    void Close();
    [[nodiscard]] bool IsShown() const;

    // Set by the builder.
    engine::GameObject* _screen = nullptr;
    std::array<Row, kRows> _rows{};
    engine::Text* _empty = nullptr;  // shown while nobody has a total
    engine::Button* _close = nullptr;
    engine::Color _rowColor{1, 1, 1, 1};
    engine::Color _yourRowColor{1, 1, 1, 1};

private:
    LocalGameServices& _services;
    engine::ScopedConnection _shown;
};

}  // namespace platform
