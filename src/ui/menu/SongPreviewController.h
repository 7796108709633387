#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/loop/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace ui {

// Plays the song list's excerpts: four seconds of a clip from a quarter of its length, on the
// audio player below this object (streamed like the level's music, never decoded whole), one at
// a time, and says when an excerpt is over. Which entry is on preview is the song chooser's
// business.
class SongPreviewController : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(SongPreviewController)

    static constexpr float kStartOfClip = 0.25f;  // of the clip's length
    static constexpr float kExcerptSeconds = 4.0f;

    using Component::Component;

    // Hidden with the list, the audio player falls silent: that ends the excerpt, said as an
    // end, so the entry's icon does not spin over silence when the list comes back.
    void OnDisable() override;

    // Finds the audio player on this object or below it; called once before anything else.
    void Initialize();
    // Stops any excerpt, then plays this clip's from its start. A clip that cannot play (none,
    // no length, no audio player) is one warning and no excerpt.
    void PlayNewPreview(const std::shared_ptr<engine::AudioClip>& clip);
    // Stops the excerpt at once; raises nothing.
    void StopPreview();
    [[nodiscard]] bool IsPlaying() const { return _playing; }

    // The excerpt reached its end time (or fell silent before it); not raised by StopPreview.
    engine::Event<> OnPreviewFinished;

    engine::AudioSource* _source = nullptr;
    float _finishTime = 0.0f;  // clip seconds

private:
    engine::Routine PlayPreview();

    bool _playing = false;
    // Tells the watching routine whether a handler of the finish started another excerpt.
    std::uint32_t _excerpt = 0;
};

}  // namespace ui
