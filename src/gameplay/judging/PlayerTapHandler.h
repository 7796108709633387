#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace gameplay {

class SongNote;

// Decides what a tapped object is: a note is told it was hit, a gem is told it was hit,
// anything else is ignored. A note is looked for first. Lives beside the PlayerTapDetector.
class PlayerTapHandler : public engine::Component {
public:
    explicit PlayerTapHandler(engine::GameObject& owner) : Component(owner) {}

    void Awake() override;
    void OnDestroy() override;
    void ObjectTappedHandler(engine::GameObject& objectTapped);
    // The note under the first touch just below frontNote on the ray along +z, if any; an
    // auxiliary query the tap path does not use.
    [[nodiscard]] SongNote* IsANoteOverlap(engine::GameObject& frontNote);

private:
    engine::ScopedConnection _tapped;  // safe whichever of the pair is destroyed first
};

}  // namespace gameplay
