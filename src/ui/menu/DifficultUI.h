#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "gameplay/level/Difficult.h"

namespace data {
class SongData;
}
namespace engine {
class Text;
}

namespace ui {

// One difficulty of the chooser: its name and the chosen song's highscore at it.
class DifficultUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(DifficultUI)
    using Component::Component;

    void Initialize(data::SongData& initialData);
    void UpdateData(data::SongData& newData);
    // The entry's control.
    void DifficultChosen();
    [[nodiscard]] const gameplay::Difficult& GetDifiicult() const { return _difficult; }

    engine::Event<const gameplay::Difficult*> OnDifficultChosen;

    gameplay::Difficult _difficult;
    engine::Text* _nameText = nullptr;
    engine::Text* _highscoreText = nullptr;
    data::SongData* songData = nullptr;
};

}  // namespace ui
