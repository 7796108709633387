#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/ScoreController.h"

namespace gameplay {
class GemsController;
class PlayableSong;
struct Difficult;
struct HitAreaInfo;
struct Song;
}  // namespace gameplay

namespace boot {

struct GameplayScene;

// Stands in for the game manager until it lands: makes the score and health controllers once,
// then drives one level through set-up, start, loss, continue and tear-down with the same calls
// in the same order the game manager's steps make, for the pieces that exist today (no plant,
// no screens). Also stands in for the progress bar's one job here: starting the gem spawner
// once the song has a star.
class InterimLevelDriver : public engine::Component {
public:
    explicit InterimLevelDriver(engine::GameObject& owner) : Component(owner) {}
    ~InterimLevelDriver() override;

    // Once per scene; the health controller starts listening to the hit area here.
    void InitialSetUp(GameplayScene& scene);
    void InitializeGame(const gameplay::HitAreaInfo& hitAreaInfo, const gameplay::Song& song,
                        float highscore, const gameplay::Difficult& difficult,
                        gameplay::GemsController& gemsController);
    void StartGame();
    void LooseGame();
    void FinishGame();
    void ContinuePlayingGame();
    void DestroyLevel();

    void Update() override;

    [[nodiscard]] gameplay::PlayableSong* GetPlayableSong() const { return _playableSong; }
    [[nodiscard]] gameplay::ScoreController& GetScoreController() { return *_scoreController; }
    [[nodiscard]] gameplay::HPController& GetHPController() { return *_hpController; }
    [[nodiscard]] bool IsLost() const { return _lost; }

    engine::Event<> OnLevelLost;

    // Share of the song after which the first star lights (the progress bar's rule).
    static constexpr float kFirstStarProgress = (1.0f - 0.01f) / 3.0f;

private:
    void Desubscribe();

    GameplayScene* _scene = nullptr;
    std::unique_ptr<gameplay::ScoreController> _scoreController;
    std::unique_ptr<gameplay::HPController> _hpController;
    gameplay::PlayableSong* _playableSong = nullptr;
    float _secondsToArriveHitArea = 2.0f;
    bool _hasStar = false;
    bool _lost = false;
};

}  // namespace boot
