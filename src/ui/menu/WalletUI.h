#pragma once

#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"

namespace engine {
class Text;
}
namespace gameplay {
class GemsController;
}

namespace ui {

// The menu's gem balance, kept up to date with the wallet the menu buys songs from.
class WalletUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(WalletUI)
    using Component::Component;

    void Watch(const gameplay::GemsController& wallet);

    engine::Text* _gemsText = nullptr;

private:
    engine::Subscription _watching;
};

}  // namespace ui
