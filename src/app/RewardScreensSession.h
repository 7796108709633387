#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "boot/GameplaySceneBuilder.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "boot/prefabs/GemsCounterPrefab.h"
#include "boot/prefabs/ResultsPrefab.h"
#include "boot/prefabs/WinPrefab.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "engine/core/Event.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"

namespace platform {
class Haptics;
}
namespace gameplay {
class PlayableSong;
}

namespace app {

// A developer's view of one reward screen over the gameplay scene, for screenshots and for
// judging the look until the screen coordinator drives them: "results" (a lost level's results
// with its countdown) or "win" (paying its reward), each shown again a moment after it is left,
// or "counter" (the gem counter over the gameplay screen, ten gems earned every second).
class RewardScreensSession final : public Session {
public:
    // nullptr and a reason for a screen it does not know.
    static std::unique_ptr<RewardScreensSession> Make(engine::Runtime& runtime,
                                                      const std::string& screen,
                                                      const std::string& contentDir,
                                                      platform::Haptics& haptics,
                                                      std::string& error);

    void BeforeFrame(float dtSeconds) override;
    [[nodiscard]] const engine::Material* Sky() const override { return _scene.skyMaterial.get(); }

    static constexpr const char* kScreens = "results, win, counter";

private:
    RewardScreensSession(engine::Runtime& runtime, std::string screen,
                         const std::string& contentDir, platform::Haptics& haptics);
    void ShowScreen();

    engine::Runtime& _runtime;
    std::string _screen;
    boot::GameplayScene _scene;
    boot::prefabs::GameplayScreen _gameplay;
    boot::prefabs::GemsCounter _counter;
    boot::prefabs::ResultsScreen _results;
    boot::prefabs::WinScreen _win;
    data::UserData _user;
    data::SongData _songData;
    gameplay::ScoreController _score;
    gameplay::Difficult _difficult;
    gameplay::PlayableSong* _song = nullptr;
    bool _shown = false;
    float _secondsToNext = 0.0f;  // until the next showing or gain; none when 0
    std::vector<engine::ScopedConnection> _connections;
};

}  // namespace app
