#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Reactive.h"
#include "gameplay/gems/GemsController.h"
#include "ui/screens/UIPanel.h"

namespace data {
class UserData;
}
namespace engine {
class Text;
}

namespace ui {

class GemIcon;

// The gem counter shown over the menu, the gameplay screen and the win screen. It makes and
// owns the one gem wallet of the game, from the saved count, and shows the wallet's value with
// a hop of its icon for every gain and a dip for every loss.
class GemsUI : public UIPanel {
public:
    ENGINE_COMPONENT_NAME(GemsUI)
    using UIPanel::UIPanel;

    // Makes the wallet; a second call replaces it (the screens are handed it after this call).
    void Initialize(data::UserData& initialUserData);
    void UpdateGemsText(std::int32_t numGems);
    // The wallet, or nullptr before Initialize.
    [[nodiscard]] gameplay::GemsController* GetGemsController() const {
        return _gemsController.get();
    }

    engine::Text* _gemsText = nullptr;
    std::unique_ptr<gameplay::GemsController> _gemsController;
    data::UserData* userData = nullptr;
    GemIcon* _gemIcon = nullptr;
    std::int32_t _lastGems = 0;

private:
    engine::Subscription _gemsObservation;
};

}  // namespace ui
