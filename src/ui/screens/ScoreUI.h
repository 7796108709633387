#pragma once

#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"
#include "gameplay/level/Difficult.h"

namespace engine {
class Text;
}
namespace gameplay {
class ScoreController;
}

namespace ui {

class NewScore;

// The level's score, grown from `_initialScale` at every change, with the points just gained
// popping up beside it (never at the level's start, nor when the score goes down).
class ScoreUI : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(ScoreUI)
    using Component::Component;

    void Initialize(gameplay::ScoreController& scoreController,
                    const gameplay::Difficult& difficult);
    void UpdateScore(float newScore);
    // The observation of the score ends with the level.
    void HandleLevelDestroy();

    engine::Text* _score = nullptr;
    gameplay::Difficult _currentDifficult;
    NewScore* _newScoreText = nullptr;
    gameplay::ScoreController* _scoreController = nullptr;
    float _lastScoreAdded = 0.0f;
    float _initialScale = 0.75f;
    float _animTime = 0.75f;
    engine::Sequence _sequence;

private:
    void DoScaleAnim(engine::Text& text, float animTime);
    void ResetText(engine::Text& text);

    engine::Subscription _scoreObservation;
};

}  // namespace ui
