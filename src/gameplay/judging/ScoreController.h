#pragma once

#include "engine/core/Reactive.h"

namespace gameplay {

class HitArea;
class SongNote;
struct HitInfo;

// The level's score, the song's best score and the combo that multiplies every hit: the n-th
// hit of an unbroken run is worth n times its reward. Made once per gameplay scene; each level
// start resets the score and loads the best score, while the combo carries over until broken.
class ScoreController {
public:
    ScoreController();
    ScoreController(const ScoreController&) = delete;
    ScoreController& operator=(const ScoreController&) = delete;

    void Initialize(HitArea& hitArea, float highscore);
    void HandleNoteHitScore(const HitInfo& hitInfo);
    void HandleNoteHitFailed(SongNote& note);
    void HandleNoteMissed(SongNote& note);
    void AddScore(float score);
    void LoseCombo();
    void HandleLevelDestroy(HitArea& hitArea);
    void DeSubscribe(HitArea& hitArea);
    // Strictly above the best score the level started with.
    [[nodiscard]] bool IsNewHighScore() const;

    engine::Reactive<float> _score{0.0f};
    engine::Reactive<float> _highScore{0.0f};
    engine::Reactive<float> _combo{1.0f};
    engine::Reactive<float> _maxCombo{1.0f};
    float _initialHighScore = 0.0f;
    float _lastScore = 0.0f;
};

}  // namespace gameplay
