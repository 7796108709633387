/*
 * Turns a tap's outcome into one line of text, reward first, then quality.
 */
#include "gameplay/level/HitInfo.h"

#include "engine/core/Math.h"

namespace gameplay {

std::string HitInfo::ToString() const {
    return "Reward: " + engine::ShortestText(reward) +
           " / How good: " + engine::ShortestText(howGoodWasHit);
}

}  // namespace gameplay
