/*
 * Counts whole numbers down on a text, one scale tween per number, then raises an event with the
 * three pointers it was given. StartCountdown works out the first number and calls DoAnim, whose
 * tween calls DoAnim again with one less when it ends, until the count falls below the minimum.
 * _tween holds only the number now showing, so killing it breaks the whole chain. A count that
 * cannot be animated still ends in OnCountdownFinished, so the listener gets its answer.
 */
#include "ui/screens/InitialCountDown.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Text.h"

namespace ui {

namespace {
// Far beyond any count a player would sit through; keeps the truncation inside an int.
constexpr float kLongestCount = 1.0e6f;
}  // namespace

void InitialCountDown::Awake() {
    FindText();
}

void InitialCountDown::Show() {
    GetGameObject().SetActive(true);
}

void InitialCountDown::Hide() {
    GetGameObject().SetActive(false);
}

void InitialCountDown::StartCountdown(const gameplay::Difficult* difficult,
                                      const gameplay::Song* song, data::SongData* songData) {
    _tween.Kill();
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(_countdownTime)) {
        OnCountdownFinished(difficult, song, songData);
        return;
    }
    // A first number below 0 ends the count at once, inside this call.
    const auto first =
        static_cast<std::int32_t>(std::trunc(std::clamp(_countdownTime, -1.0f, kLongestCount)));
    // 5.9 starts at 5 and shows six numbers, 5 to 0. Truncation goes towards zero, so -0.5 still
    // shows the 0; only -1 and below end without a number.
    DoAnim(first, 0, difficult, song, songData);
}

void InitialCountDown::DoAnim(std::int32_t count, std::int32_t min,
                              const gameplay::Difficult* difficult, const gameplay::Song* song,
                              data::SongData* songData) {
    if (count < min) {
        OnCountdownFinished(difficult, song, songData);
        return;
    }
    engine::Text* text = FindText();
    if (text == nullptr) {
        engine::Log::WarningFormat(
            "InitialCountDown on '%s' has no Text among its children, so the count ends at once; "
            "give the countdown a text for its number.",
            GetGameObject().Name().c_str());
        OnCountdownFinished(difficult, song, songData);
        return;
    }
    // A 32-bit integer takes at most 11 characters with its sign, so to_chars cannot run out of
    // room here.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, count);
    text->SetText({digits, written.ptr});
    engine::Transform& transform = text->GetTransform();
    transform.SetLocalScale({_initialScale, _initialScale, _initialScale});
    _tween = engine::TweenScale(transform, 1.0f, SecondsPerNumber())
                 .SetEase(engine::Ease::OutCubic)
                 .SetLink(GetGameObject())
                 .OnComplete([this, count, min, difficult, song, songData] {
                     // The three pointers travel from tween to tween as they are; what they point
                     // at has to live until the listener has used it.
                     DoAnim(count - 1, min, difficult, song, songData);
                 });
}

void InitialCountDown::OnCountdownFinished(const gameplay::Difficult* difficult,
                                           const gameplay::Song* song, data::SongData* songData) {
    OnCountDownFinished.Raise(difficult, song, songData);
}

engine::Text* InitialCountDown::FindText() {
    if (_text == nullptr) {
        _text = GetGameObject().GetComponentInChildren<engine::Text>(true);
    }
    return _text;
}

float InitialCountDown::SecondsPerNumber() const {
    // With the defaults this is 3 / 5 = 0.6 seconds, so the six numbers from 5 to 0 take 3.6
    // seconds together.
    const float seconds = _realTime / _countdownTime;
    // A countdown time of zero gives infinity or NaN and a negative one a negative length; all of
    // them become 0 seconds.
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

}  // namespace ui
