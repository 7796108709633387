#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace data {
class SongData;
}
namespace engine {
class Text;
}
namespace gameplay {
struct Song;
}

namespace ui {

class ButtonController;
class ScrollingSongName;
class SongPreviewIcon;
class StarLayout;

// One entry of the song list: the song's name strip, its stars and the one control its state
// calls for. It holds the player record's own SongData, so what the list buys or unlocks
// through it is the player's progress.
class SongUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongUI)
    using Component::Component;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Initialize(const gameplay::Song* song, std::shared_ptr<data::SongData> songData);
    void UpdateData(std::shared_ptr<data::SongData> newProgressData);
    void UpdateStarsWithVFX(std::int32_t starsCompleted);

    // The entry's controls.
    void SongChosen();
    void PlayPreview();
    void BuySong();
    void UnlockSongByAd();
    // Stops the preview icon.
    void StopPreview();

    [[nodiscard]] const gameplay::Song* GetSong() const { return _song; }
    [[nodiscard]] data::SongData* GetSongData() const { return _songData.get(); }

    engine::Event<const gameplay::Song*, data::SongData*> OnSongChosen;
    engine::Event<const gameplay::Song*, SongUI*> OnPlayPreview;
    engine::Event<SongUI*, data::SongData*> OnBuySong;
    engine::Event<SongUI*, data::SongData*> OnUnlockSong;

    engine::Text* _text = nullptr;
    // The preview's spinning icon, when the entry has one.
    SongPreviewIcon* _previewIcon = nullptr;
    const gameplay::Song* _song = nullptr;
    std::shared_ptr<data::SongData> _songData;
    ButtonController* _buttonController = nullptr;
    StarLayout* _starLayout = nullptr;
    ScrollingSongName* _scrollingName = nullptr;
};

}  // namespace ui
