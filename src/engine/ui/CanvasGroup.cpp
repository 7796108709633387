/*
 * Works out what the groups around an object add up to by one shared upward walk, which the three
 * queries steer through a callback; nothing is cached, so changes count at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = Clamp01(alpha);
}

namespace {
// Walks the groups from `object` up to its canvas root; fn returns false to stop.
template <typename F>
void ForEachGroupAbove(const GameObject& object, F fn) {
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            // A disabled group is skipped entirely, including its ignoreParentGroups.
            if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
                g != nullptr && g->IsEnabled()) {
                // The group that ignores its parents has already been counted when the walk stops.
                if (!fn(*g) || g->ignoreParentGroups) {
                    return;
                }
            }
        }
        // Tested after the components, so groups on the canvas object itself still count.
        if (o->GetComponent<Canvas>() != nullptr) {
            return;
        }
    }
}
}  // namespace

float CanvasGroup::AlphaAbove(const GameObject& object) {
    float alpha = 1.0f;
    ForEachGroupAbove(object, [&alpha](const CanvasGroup& g) {
        // Alphas of 0.5 and 0.8 combine to 0.4; with no groups the result stays 1.
        alpha *= g.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::InteractableAbove(const GameObject& object) {
    bool yes = true;
    ForEachGroupAbove(object, [&yes](const CanvasGroup& g) {
        yes = yes && g.interactable;
        // One refusal settles the answer, so the walk ends there.
        return yes;
    });
    return yes;
}

bool CanvasGroup::BlocksRaycastsAbove(const GameObject& object) {
    bool yes = true;
    ForEachGroupAbove(object, [&yes](const CanvasGroup& g) {
        yes = yes && g.blocksRaycasts;
        return yes;
    });
    return yes;
}

}  // namespace engine
