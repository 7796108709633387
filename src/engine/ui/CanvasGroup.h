#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Transparency and input switch for a whole subtree: every graphic below is drawn with its
// alpha times the group's, and nothing below is interactable (or catches the pointer) when the
// group says so. Groups multiply down the tree unless one ignores its parents.
class CanvasGroup : public Component {
public:
    using Component::Component;

    [[nodiscard]] float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined values of the groups on `object` and above it (up to its canvas).
    [[nodiscard]] static float AlphaAbove(const GameObject& object);
    [[nodiscard]] static bool InteractableAbove(const GameObject& object);
    [[nodiscard]] static bool BlocksRaycastsAbove(const GameObject& object);

private:
    float _alpha = 1.0f;
};

}  // namespace engine
