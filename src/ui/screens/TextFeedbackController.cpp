/*
 * Shows short animated words in answer to hits, misses, a new best score and song loops. Hits and
 * misses share one text and one sequence, so the newest word replaces the one before; the combo
 * has its own sequence, and the two banners switch their objects on and off. Initialize hides the
 * texts and subscribes to the score and the song, and Unsubscribe undoes both subscriptions. The
 * handlers pick words and colours, then pass them to the Do methods, which build the tweens.
 */
#include "ui/screens/TextFeedbackController.h"

#include <cstdio>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Text.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/notes/PlayableSong.h"

namespace ui {

namespace {

engine::Color Opaque(engine::Color c) {
    return {c.r, c.g, c.b, 1.0f};
}

void SetScale(engine::Text& text, float scale) {
    text.GetTransform().SetLocalScale({scale, scale, scale});
}

}  // namespace

void TextFeedbackController::Initialize(gameplay::ScoreController& scoreController,
                                        gameplay::PlayableSong& song,
                                        const data::SongData& songProgressData) {
    if (_hitAndMissText != nullptr) {
        _hitAndMissText->SetAlpha(0.0f);
    }
    if (_comboText != nullptr) {
        _comboText->SetAlpha(0.0f);
    }
    if (_newHighscoreText != nullptr) {
        _newHighscoreText->GetGameObject().SetActive(false);
    }
    if (_songLoopText != nullptr) {
        _songLoopText->GetGameObject().SetActive(false);
    }
    hitAnimSequence = engine::NewSequence(GetTransform());
    // Set before subscribing to the best score, because HighscoreUpdated reads this pointer and a
    // subscription notifies at once.
    _scoreController = &scoreController;
    _newHighscoreDisposable.Release();
    // Only a song with more than one play recorded is watched for a new best, so a first play
    // shows no banner.
    if (songProgressData._timesPlayed > 1.0f) {
        _newHighscoreDisposable =
            scoreController._highScore.Subscribe([this](float best) { HighscoreUpdated(best); });
    }
    // Unlike the score subscription, this one is not held in a member, so Unsubscribe has to be
    // called with the same song to remove it.
    song.OnSongLoop.Subscribe(this, &TextFeedbackController::HandleSongLoop);
}

void TextFeedbackController::HandleHit(const gameplay::HitInfo& hitInfo) {
    const std::size_t n = _hitWords.size();
    // Refusing an empty list also protects the n - 1 below, which would wrap round for n = 0.
    // Requiring a colour for each word lets one index serve both lists.
    if (n == 0 || _hitColors.size() < n || _hitAndMissText == nullptr) {
        engine::Log::WarningFormat(
            "TextFeedbackController on '%s' has %zu hit words and %zu hit colours; give it at "
            "least one word, a colour for each and a text to show them",
            GetGameObject().Name().c_str(), n, _hitColors.size());
        return;
    }
    const float quality = engine::Clamp01(hitInfo.howGoodWasHit);
    // Spreads quality evenly over the words, from first to last: with 4 words, 0.6 gives 1.8 and
    // so index 2, and 1.0 gives index 3.
    const auto index =
        static_cast<std::size_t>(engine::RoundToInt(quality * static_cast<float>(n - 1)));
    const engine::Color color = _hitColors[index];
    DoHitOrFailAnim(*_hitAndMissText, _hitWords[index], color, _hitAnimTime);
    if (_comboText != nullptr && _scoreController != nullptr) {
        // The score controller has not counted this hit yet: this is the multiplier it earns.
        DoComboAnim(*_comboText, _scoreController->_combo.Value(), color, _hitAnimTime);
    }
}

void TextFeedbackController::HandleHitFailed(gameplay::SongNote& /*note*/) {
    HandleFailOrMiss();
}

void TextFeedbackController::HandleMiss(gameplay::SongNote& /*note*/) {
    HandleFailOrMiss();
}

void TextFeedbackController::HandleFailOrMiss() {
    if (_failAndMissWords.empty() || _failAndMissColors.empty() || _hitAndMissText == nullptr) {
        engine::Log::WarningFormat(
            "TextFeedbackController on '%s' needs fail words, fail colours and a text to show "
            "them",
            GetGameObject().Name().c_str());
        return;
    }
    engine::Random& random = GetRuntime().GetRandom();
    // Word and colour are drawn separately, so the two lists may differ in length.
    const auto word = static_cast<std::size_t>(
        random.Range(0, static_cast<std::int32_t>(_failAndMissWords.size())));
    const auto color = static_cast<std::size_t>(
        random.Range(0, static_cast<std::int32_t>(_failAndMissColors.size())));
    DoHitOrFailAnim(*_hitAndMissText, _failAndMissWords[word], _failAndMissColors[color],
                    _hitAnimTime);
}

void TextFeedbackController::DoHitOrFailAnim(engine::Text& text, const std::string& words,
                                             engine::Color color, float animTime) {
    // The old sequence is killed first, or its fade would go on working against the new word on
    // the same text.
    hitAnimSequence.Kill();
    hitAnimSequence = engine::NewSequence(GetTransform());
    hitAnimSequence
        .AppendCallback([this, &text, &words, color] { ResetHitFailText(text, words, color); })
        .Append(
            engine::TweenScale(text.GetTransform(), 1.0f, animTime).SetEase(engine::Ease::OutCubic))
        .Append(engine::TweenAlpha(text, 0.0f, 2.0f * animTime).SetEase(engine::Ease::OutCubic));
}

void TextFeedbackController::DoComboAnim(engine::Text& text, float combo, engine::Color color,
                                         float animTime) {
    comboAnimSequence.Kill();
    // A combo of zero or less has no multiplier to show, so no new sequence is built.
    if (combo <= 0.0f) {
        return;
    }
    comboAnimSequence = engine::NewSequence(GetTransform());
    // The combo is captured by value, so the text shows the multiplier as it stood at the hit,
    // even if the controller's value changes before the callback runs.
    comboAnimSequence
        .AppendCallback([this, &text, combo, color] { ResetComboText(text, combo, color); })
        .Append(
            engine::TweenScale(text.GetTransform(), 1.0f, animTime).SetEase(engine::Ease::OutCubic))
        .Append(engine::TweenAlpha(text, 0.0f, 2.0f * animTime).SetEase(engine::Ease::OutCubic));
}

void TextFeedbackController::ResetHitFailText(engine::Text& text, const std::string& words,
                                              engine::Color color) {
    text.SetText(words);
    // Full alpha undoes the fade of the previous word, whatever alpha the listed colour carries.
    text.color = Opaque(color);
    SetScale(text, _initialScale);
}

void TextFeedbackController::ResetComboText(engine::Text& text, float combo, engine::Color color) {
    // A fixed buffer: this runs at every hit.
    char line[40];
    // The 'x' takes the first byte and the number is written straight after it, with one byte less
    // to use. The text's length is therefore 1 plus the digits: two digits make three characters.
    line[0] = 'x';
    const std::string_view digits = engine::ShortestText(combo, line + 1, sizeof line - 1);
    text.SetText(std::string_view(line, 1 + digits.size()));
    text.color = Opaque(color);
    SetScale(text, _initialScale);
}

void TextFeedbackController::HighscoreUpdated(float /*newHighscore*/) {
    if (_scoreController == nullptr || _newHighscoreText == nullptr) {
        return;
    }
    // The subscription also notifies when nothing has been beaten yet, hence the question to the
    // controller. Once the banner is shown the subscription ends, so further rises in the same
    // level do not restart it.
    if (_scoreController->IsNewHighScore() &&
        !_newHighscoreText->GetGameObject().ActiveInHierarchy()) {
        DoHighscoreAnim();
        // Released from inside its own notification: the event keeps the current raise whole.
        _newHighscoreDisposable.Release();
    }
}

void TextFeedbackController::DoHighscoreAnim() {
    // Not tested for null here; HighscoreUpdated, the only caller, has already done so.
    engine::Text& text = *_newHighscoreText;
    text.GetGameObject().SetActive(true);
    text.SetAlpha(1.0f);
    SetScale(text, _initialScale);
    text.SetText(_newHighscoreWords);
    const float p = _newHighscorePunch;
    // The steps run one after another: with a time of 0.3, the banner grows for 0.3, shakes for
    // 0.3 and fades for 0.9. Its object is then switched off, which is the state HighscoreUpdated
    // looks for before showing it.
    engine::NewSequence(GetTransform())
        .Append(engine::TweenScale(text.GetTransform(), 1.0f, _newHighscoreAnimTime)
                    .SetEase(engine::Ease::OutCubic))
        .Append(
            engine::PunchPosition(text.GetTransform(), {p, p, p}, _newHighscoreAnimTime, 10, 1.0f))
        .Append(engine::TweenAlpha(text, 0.0f, 3.0f * _newHighscoreAnimTime))
        .OnComplete([&text] { text.GetGameObject().SetActive(false); });
}

void TextFeedbackController::HandleSongLoop() {
    DoSongLoopAnim();
}

void TextFeedbackController::DoSongLoopAnim() {
    if (_songLoopText == nullptr) {
        return;
    }
    engine::Text& text = *_songLoopText;
    // Switched on and made opaque again, since the previous showing ended faded out and inactive.
    text.GetGameObject().SetActive(true);
    SetScale(text, _initialScale);
    text.SetText(_songLoopWords);
    text.SetAlpha(1.0f);
    const float p = _songLoopPunch;
    // With a time of 0.4, the growth takes 0.4, the punch 0.2 and the fade 0.4, so the banner
    // lasts 1.0 in all.
    engine::NewSequence(GetTransform())
        .Append(engine::TweenScale(text.GetTransform(), 1.0f, _songLoopAnimTime)
                    .SetEase(engine::Ease::OutCubic))
        .Append(engine::PunchPosition(text.GetTransform(), {p, p, p}, 0.5f * _songLoopAnimTime, 10,
                                      1.0f))
        .Append(engine::TweenAlpha(text, 0.0f, _songLoopAnimTime))
        .OnComplete([this] { SongLoopAnimEnded(); });
}

void TextFeedbackController::SongLoopAnimEnded() {
    // Tested again because this runs when the animation ends, by which time the public pointer may
    // have been cleared.
    if (_songLoopText != nullptr) {
        _songLoopText->GetGameObject().SetActive(false);
    }
}

void TextFeedbackController::Unsubscribe(gameplay::PlayableSong& song) {
    // Has to name the same object and method as the Subscribe call in Initialize to match it.
    song.OnSongLoop.Unsubscribe(this, &TextFeedbackController::HandleSongLoop);
    _newHighscoreDisposable.Release();
}

}  // namespace ui
