#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace data {
class SongData;
}
namespace engine {
class Text;
}
namespace gameplay {
struct Difficult;
struct Song;
}  // namespace gameplay

namespace ui {

// The big number counted down before a level starts or goes on: each number grows from
// _initialScale to full size, then the next one follows, down to 0; then the level's choice
// given to the start comes back through OnCountDownFinished. The count is a chain of tweens, so
// it runs on while the countdown is hidden. Shown and hidden with its own object.
class InitialCountDown : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(InitialCountDown)

    using Component::Component;

    void Awake() override;

    void Show();
    void Hide();
    // Any of the three may be nullptr (the continues pass none); they are only carried. A start
    // during a count replaces that count, whose end would otherwise answer the new one's
    // listener early.
    void StartCountdown(const gameplay::Difficult* difficult, const gameplay::Song* song,
                        data::SongData* songData);
    // One number of the count.
    void DoAnim(std::int32_t count, std::int32_t min, const gameplay::Difficult* difficult,
                const gameplay::Song* song, data::SongData* songData);
    void OnCountdownFinished(const gameplay::Difficult* difficult, const gameplay::Song* song,
                             data::SongData* songData);
    [[nodiscard]] bool IsCounting() const { return _tween.IsActive(); }

    engine::Event<const gameplay::Difficult*, const gameplay::Song*, data::SongData*>
        OnCountDownFinished;

    float _initialScale = 0.25f;
    float _countdownTime = 5.0f;  // the first number, truncated; also divides _realTime
    float _realTime = 3.0f;       // seconds per number = _realTime / _countdownTime
    engine::Text* _text = nullptr;

private:
    // The first text among the children, also when the countdown was never shown.
    engine::Text* FindText();
    [[nodiscard]] float SecondsPerNumber() const;

    engine::Tween _tween;
};

}  // namespace ui
