#pragma once

#include "engine/core/Math.h"
#include "gameplay/level/HitInfo.h"

namespace gameplay {

class SongNote;

// The arithmetic of one hit: how far a note is from the band's centre line, what that is worth
// and how good it was. Only y counts. The half height D and the band's edges are fixed when the
// scorer is made; UpdateCenter moves the centre alone.
class ScoreCalculator {
public:
    ScoreCalculator(engine::Vector2 minMaxScorePerHit, engine::Vector3 center, engine::Vector3 top);

    // The note's judgement at its present world position.
    [[nodiscard]] HitInfo CalculateScoreOfHitPos(SongNote& note) const;
    // The note's judgement had it been at hitY.
    [[nodiscard]] HitInfo CalculateScoreOfHitPos(SongNote& note, float hitY) const;
    // 1 on the centre line falling to 0 at D from it.
    [[nodiscard]] float HowGoodWasHit(float hitY) const;
    // Both edges count as out here and as inside in IsHitInsideTheArea.
    [[nodiscard]] bool IsHitOutTheArea(float hitY) const;
    [[nodiscard]] bool IsHitInsideTheArea(float hitY) const;
    void UpdateCenter(engine::Vector3 newCenter);

    engine::Vector2 _minMaxScorePerHit;
    engine::Vector3 _center;
    float _distanceToCenter;
    float _topY;
    float _botY;

private:
    // |centre - y| / D; a band of no height judges a note on its line as perfect and any
    // other as at the edge, rather than dividing by zero.
    [[nodiscard]] float DistanceRatio(float hitY) const;
};

}  // namespace gameplay
