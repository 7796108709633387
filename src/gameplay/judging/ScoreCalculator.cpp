/*
 * Judges a hit by its vertical distance from the centre line as a share of the half height.
 * DistanceRatio gives that share, and reward and quality both follow from it.
 */
#include "gameplay/judging/ScoreCalculator.h"

#include <cmath>

#include "gameplay/notes/SongNote.h"

namespace gameplay {

// Distance counts all three axes, so top must differ from center in y alone to give the half
// height. The edges are computed from _distanceToCenter, which must stay declared before them
// because members initialise in declaration order.
ScoreCalculator::ScoreCalculator(engine::Vector2 minMaxScorePerHit, engine::Vector3 center,
                                 engine::Vector3 top)
    : _minMaxScorePerHit(minMaxScorePerHit),
      _center(center),
      _distanceToCenter(engine::Distance(top, center)),
      _topY(center.y + _distanceToCenter),
      _botY(center.y - _distanceToCenter) {}

float ScoreCalculator::DistanceRatio(float hitY) const {
    const float offset = std::fabs(_center.y - hitY);
    if (_distanceToCenter > 0.0f) {
        return offset / _distanceToCenter;
    }
    return offset == 0.0f ? 0.0f : 1.0f;
}

HitInfo ScoreCalculator::CalculateScoreOfHitPos(SongNote& note) const {
    return CalculateScoreOfHitPos(note, note.GetTransform().Position().y);
}

HitInfo ScoreCalculator::CalculateScoreOfHitPos(SongNote& note, float hitY) const {
    const float t = DistanceRatio(hitY);
    const float quality = engine::Clamp01(1.0f - t);
    // Runs from the maximum (y) on the centre line to the minimum (x) at the edge: with scores 10
    // to 50 and t 0.25, raw is 40.
    const float raw = engine::Lerp(_minMaxScorePerHit.y, _minMaxScorePerHit.x, t);
    const auto reward = static_cast<float>(engine::RoundToInt(raw));
    return HitInfo(&note, reward, quality);
}

float ScoreCalculator::HowGoodWasHit(float hitY) const {
    return engine::Clamp01(1.0f - DistanceRatio(hitY));
}

bool ScoreCalculator::IsHitOutTheArea(float hitY) const {
    return hitY >= _topY || hitY <= _botY;
}

bool ScoreCalculator::IsHitInsideTheArea(float hitY) const {
    return hitY <= _topY && hitY >= _botY;
}

void ScoreCalculator::UpdateCenter(engine::Vector3 newCenter) {
    _center = newCenter;
}

}  // namespace gameplay
