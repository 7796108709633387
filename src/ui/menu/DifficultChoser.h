#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace data {
class SongData;
}
namespace gameplay {
struct Difficult;
}

namespace ui {

class DifficultUI;

// The difficulty entries of the menu. Showing it for a song selects the difficulty of id 1 at
// once, so a level starts in the same step as the song choice; the entries' own choices reach
// it only while it is shown.
class DifficultChoser : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(DifficultChoser)
    using Component::Component;

    static constexpr int kDefaultDifficultId = 1;

    void OnEnable() override;
    void OnDisable() override;

    // Collects the entries on this object and below, in hierarchy order.
    void Initialize();
    void Show(data::SongData& songData);
    void Hide();
    // The difficulty of id 1, or nullptr.
    [[nodiscard]] const gameplay::Difficult* GetDefaultDifficult() const;
    [[nodiscard]] const gameplay::Difficult* GetDifficultByID(int id) const;
    void DifficultSelected(const gameplay::Difficult* difficult);

    engine::Event<const gameplay::Difficult*> OnDifficultSelected;

    std::vector<DifficultUI*> _difficultsUI;

private:
    bool _subscribed = false;
};

}  // namespace ui
