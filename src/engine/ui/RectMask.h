#pragma once

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Clips what is drawn below its object to its rect, and lets the pointer reach those graphics
// only inside it: the view of a scrolling list, so entries scrolled past the edge neither show
// nor take taps. Masks nest: a clip inside another is the overlap of both.
class RectMask : public Component {
public:
    explicit RectMask(GameObject& owner);

    [[nodiscard]] RectTransform& GetRectTransform() const { return *_rect; }

private:
    RectTransform* _rect;
};

}  // namespace engine
