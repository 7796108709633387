#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reactive.h"
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

namespace data {
class SongData;
}
namespace engine {
class Text;
}
namespace gameplay {
class PlayableSong;
class ScoreController;
class SongNote;
struct HitInfo;
}  // namespace gameplay

namespace ui {

// Short animated words over the playfield: a hit word chosen by the hit's quality with the
// combo beside it in the quality's colour, a fail word at random in a random colour, a banner
// the first time a level beats the song's stored best, and a banner at every loop. Each text
// grows from `_initialScale` and fades; a new word cuts the running one off.
class TextFeedbackController : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(TextFeedbackController)
    using Component::Component;

    void Initialize(gameplay::ScoreController& scoreController, gameplay::PlayableSong& song,
                    const data::SongData& songProgressData);
    void HandleHit(const gameplay::HitInfo& hitInfo);
    void HandleHitFailed(gameplay::SongNote& note);
    void HandleMiss(gameplay::SongNote& note);
    void HandleSongLoop();
    void HighscoreUpdated(float newHighscore);
    void Unsubscribe(gameplay::PlayableSong& song);

    float _initialScale = 0.25f;
    float _hitAnimTime = 0.2f;
    engine::Text* _hitAndMissText = nullptr;
    std::vector<engine::Color> _hitColors;
    std::vector<engine::Color> _failAndMissColors;
    std::vector<std::string> _hitWords;
    std::vector<std::string> _failAndMissWords;
    engine::Text* _comboText = nullptr;
    float _newHighscoreAnimTime = 0.3f;
    float _newHighscorePunch = 0.2f;
    engine::Text* _newHighscoreText = nullptr;
    std::string _newHighscoreWords;
    engine::Subscription _newHighscoreDisposable;
    float _songLoopAnimTime = 0.4f;
    engine::Text* _songLoopText = nullptr;
    std::string _songLoopWords;
    float _songLoopPunch = 0.2f;
    engine::Sequence hitAnimSequence;
    engine::Sequence comboAnimSequence;
    gameplay::ScoreController* _scoreController = nullptr;

private:
    void DoHitOrFailAnim(engine::Text& text, const std::string& words, engine::Color color,
                         float animTime);
    void DoComboAnim(engine::Text& text, float combo, engine::Color color, float animTime);
    void ResetHitFailText(engine::Text& text, const std::string& words, engine::Color color);
    void ResetComboText(engine::Text& text, float combo, engine::Color color);
    void DoHighscoreAnim();
    void DoSongLoopAnim();
    void SongLoopAnimEnded();
    void HandleFailOrMiss();
};

}  // namespace ui
