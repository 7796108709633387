#include "ui/screens/ScoreUI.h"

#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Text.h"
#include "gameplay/judging/ScoreController.h"
#include "ui/screens/NewScore.h"

namespace ui {

void ScoreUI::Initialize(gameplay::ScoreController& scoreController,
                         const gameplay::Difficult& difficult) {
    _currentDifficult = difficult;
    _scoreController = &scoreController;
    // The pop-up is found before the first notification, which the observation sends at once.
    if (_newScoreText == nullptr) {
        _newScoreText = GetGameObject().GetComponentInChildren<NewScore>(true);
    }
    // Observing again replaces the last level's observation rather than adding a second one.
    _scoreObservation =
        scoreController._score.Subscribe([this](float score) { UpdateScore(score); });
    if (_newScoreText != nullptr) {
        _newScoreText->Initialize();
    }
    _lastScoreAdded = 0.0f;
}

void ScoreUI::UpdateScore(float newScore) {
    if (_score != nullptr) {
        // A fixed buffer: this runs at every scored hit.
        char line[40];
        _score->SetText(engine::ShortestText(newScore, line, sizeof line));
        DoScaleAnim(*_score, _animTime);
    }
    const float amount = newScore - _lastScoreAdded;
    if (amount > 0.0f && _newScoreText != nullptr) {
        _newScoreText->Show(amount);
    }
    _lastScoreAdded = newScore;
}

void ScoreUI::DoScaleAnim(engine::Text& text, float animTime) {
    _sequence.Kill();
    _sequence = engine::NewSequence(GetTransform());
    _sequence.AppendCallback([this, &text] { ResetText(text); })
        .Append(engine::TweenScale(text.GetTransform(), 1.0f, animTime)
                    .SetEase(engine::Ease::OutCubic));
}

void ScoreUI::ResetText(engine::Text& text) {
    text.GetTransform().SetLocalScale({_initialScale, _initialScale, _initialScale});
}

void ScoreUI::HandleLevelDestroy() {
    _scoreObservation.Release();
}

}  // namespace ui
