#pragma once

#include "engine/scene/Component.h"

namespace data {
class SongData;
}
namespace engine {
class Button;
class Text;
}  // namespace engine

namespace ui {

// The three controls of a song entry, one shown at a time by the song's state: play when it is
// available, pay to play (with its price in gems) when gems buy it, watch an ad otherwise.
class ButtonController : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(ButtonController)
    using Component::Component;

    void ShowButtonBySongState(const data::SongData& data);

    engine::Button* _play = nullptr;
    engine::Button* _payToPlay = nullptr;
    engine::Text* _priceText = nullptr;
    engine::Button* _addToPlay = nullptr;

private:
    void ShowPlayButton();
    void ShowPayToPlayButton(int price);
    void ShowAddToPlayButton();
};

}  // namespace ui
