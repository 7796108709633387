/*
 * Keeps the score, best score and combo up to date from the hit area's events. Initialize
 * subscribes three handlers: a hit leads to AddScore, a failed hit or a miss to LoseCombo.
 * DeSubscribe removes the same three, and must be given the hit area that Initialize was given.
 */
#include "gameplay/judging/ScoreController.h"

#include <cmath>

#include "gameplay/judging/HitArea.h"
#include "gameplay/level/HitInfo.h"

namespace gameplay {

ScoreController::ScoreController() : _lastScore(_score.Value()) {
    _highScore.Set(_score.Value());
    _maxCombo.Set(_combo.Value());
}

void ScoreController::Initialize(HitArea& hitArea, float highscore) {
    hitArea.OnNoteHit.Subscribe(this, &ScoreController::HandleNoteHitScore);
    hitArea.OnNoteFailedHit.Subscribe(this, &ScoreController::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Subscribe(this, &ScoreController::HandleNoteMissed);
    _initialHighScore = highscore;
    _highScore.Set(highscore);
    _score.Set(0.0f);
}

void ScoreController::HandleNoteHitScore(const HitInfo& hitInfo) {
    AddScore(hitInfo.reward);
}

void ScoreController::HandleNoteHitFailed(SongNote& /*note*/) {
    LoseCombo();
}

void ScoreController::HandleNoteMissed(SongNote& /*note*/) {
    LoseCombo();
}

void ScoreController::AddScore(float score) {
    // The combo multiplies before it grows: from combo 1, two hits of reward 50 add 50, then 100,
    // and leave the combo at 3.
    _score.Set(_score.Value() + _combo.Value() * score);
    // Two decimals, ties to even. Scaled in double: in single precision a hundredfold whole
    // score past 671088 can fall between floats, and the score came back off by a fraction.
    const double scaled = static_cast<double>(_score.Value()) * 100.0;
    _score.Set(static_cast<float>(std::nearbyint(scaled) / 100.0));
    _combo.Set(_combo.Value() + 1.0f);
    if (_combo.Value() > _maxCombo.Value()) {
        _maxCombo.Set(_combo.Value());
    }
    // The best score rises along with the score, which is why IsNewHighScore compares against
    // _initialHighScore.
    if (_score.Value() > _highScore.Value()) {
        _highScore.Set(_score.Value());
    }
}

void ScoreController::LoseCombo() {
    // The combo is a factor, so it falls back to 1; at 0 the next hit would add nothing.
    _combo.Set(1.0f);
}

void ScoreController::HandleLevelDestroy(HitArea& hitArea) {
    DeSubscribe(hitArea);
}

void ScoreController::DeSubscribe(HitArea& hitArea) {
    hitArea.OnNoteHit.Unsubscribe(this, &ScoreController::HandleNoteHitScore);
    hitArea.OnNoteFailedHit.Unsubscribe(this, &ScoreController::HandleNoteHitFailed);
    hitArea.OnNoteMissed.Unsubscribe(this, &ScoreController::HandleNoteMissed);
}

bool ScoreController::IsNewHighScore() const {
    return _highScore.Value() > _initialHighScore;
}

}  // namespace gameplay
