#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "gameplay/level/OnsetTrack.h"

namespace gameplay {

// Sits next to the song's audio player and holds the onset track of the song it plays; the
// onset detector reads the onsets from here.
class OnsetTrackPlayer : public engine::Component {
public:
    using Component::Component;

    void SetTrack(std::shared_ptr<const OnsetTrack> track) { _track = std::move(track); }
    // The current track, or nullptr before a song was given.
    [[nodiscard]] const OnsetTrack* Track() const { return _track.get(); }

private:
    std::shared_ptr<const OnsetTrack> _track;
};

}  // namespace gameplay
