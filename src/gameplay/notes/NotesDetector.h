#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "gameplay/level/Onset.h"
#include "gameplay/level/OnsetInfo.h"

namespace gameplay {

class PlayableSong;

// Turns the song's pre-analysed onsets into one report per onset, made in the first frame in
// which the onset is within the look-ahead window of the playing song (and still at least a
// second ahead). Compares time stamps with the audio position; analyses no audio.
class NotesDetector : public engine::Component {
public:
    using Component::Component;

    // Per level: the window in clip seconds and the song, already initialised.
    void Initialize(float anticipationTime, PlayableSong& song);
    void HandleSongLoop();
    void HandleLevelFinished();
    void HandleLevelDestroy();
    // The look-ahead; after every per-frame update, so after the song's loop check.
    void LateUpdate() override;

    [[nodiscard]] bool WasDetected(float timestamp) const;

    engine::Event<const OnsetInfo&> OnNoteDetected;

    float _anticipationTime = 0.0f;
    std::vector<Onset> _onsets;
    PlayableSong* _song = nullptr;
    // The set of reported time stamps: one flag per entry of _onsets, equal time stamps sharing
    // the flag of the first of them. Sized once per level, so reporting never allocates.
    std::vector<std::uint8_t> _onsetsDetected;

private:
    [[nodiscard]] std::size_t FirstWithSameTime(std::size_t index) const;
    void ClearDetected();
};

}  // namespace gameplay
