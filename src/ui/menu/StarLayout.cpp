/*
 * Lights a song entry's stars according to how many were earned. Initialize must run first, since
 * both display methods walk the list it fills and do nothing while that list is empty.
 */
#include "ui/menu/StarLayout.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "ui/screens/SongStar.h"

namespace ui {

namespace {
// The star's index among its parent's children (0 at the root).
std::int32_t SiblingIndex(const SongStar& star) {
    const engine::Transform* parent = star.GetTransform().Parent();
    if (parent == nullptr) {
        return 0;
    }
    const auto& siblings = parent->Children();
    const auto at = std::find(siblings.begin(), siblings.end(), &star.GetTransform());
    return static_cast<std::int32_t>(at - siblings.begin());
}
}  // namespace

void StarLayout::Initialize() {
    // Cleared first so that a second call doesn't start from pointers left by the first.
    _stars.clear();
    GetGameObject().GetComponentsInChildren<SongStar>(_stars, true);
}

void StarLayout::ShowStars(std::int32_t starsCompleted) {
    for (SongStar* star : _stars) {
        // Indices start at 0, so with starsCompleted = 2 the stars at 0 and 1 light and the one at
        // 2 does not.
        if (SiblingIndex(*star) < starsCompleted) {
            star->Completed();
        } else {
            star->UnCompleted();
        }
    }
}

void StarLayout::UpdateStarsWithVFX(std::int32_t starsCompleted) {
    for (SongStar* star : _stars) {
        star->UnCompleted();
        if (SiblingIndex(*star) < starsCompleted) {
            star->SoftVFX();
            star->Completed();
        } else {
            star->UnCompleted();
        }
    }
}

}  // namespace ui
