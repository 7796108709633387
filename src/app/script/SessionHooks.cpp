#include "app/script/SessionHooks.h"

#include "app/PlantPoseSession.h"
#include "app/QuickPlaySession.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"

namespace app::script {

ScriptHost SessionHooks(Session& session) {
    ScriptHost host;
    auto* level = dynamic_cast<QuickPlaySession*>(&session);
    if (level == nullptr) {
        return host;
    }
    // Where the keyboard's rail keys tap, so a script's rail taps meet the same judging.
    host.railPoint = [level](int rail) -> std::optional<engine::Vector2> {
        const gameplay::KeyboardTapSource* keys = level->Scene().keyboardTaps;
        return keys != nullptr ? keys->RailPoint(rail) : std::nullopt;
    };
    host.autoplay = [level](AutoplayMode mode) {
        level->SetAutoplay(mode == AutoplayMode::On     ? QuickPlaySession::Autoplay::On
                           : mode == AutoplayMode::Miss ? QuickPlaySession::Autoplay::Miss
                                                        : QuickPlaySession::Autoplay::Off);
        return true;
    };
    host.plantPose = [level](const std::string& pose) {
        if (level->Scene().plantController == nullptr) {
            return false;
        }
        PlantPoseSession::Hold(*level->Scene().plantController, pose);
        return true;
    };
    host.state = [level] {
        GameState state;
        const gameplay::GameplayControllers& controllers =
            *level->GameManager().GetGameplayControllers();
        state.song = level->CurrentSong()._name;
        state.score = controllers._scoreController._score.Value();
        state.combo = controllers._scoreController._combo.Value();
        state.health = controllers._hpController._hp._currentHP.Value();
        const gameplay::PlayableSong* playable = controllers._playableSong;
        state.loopCount = playable != nullptr ? playable->_loopCount : 0;
        state.gems = level->Wallet()._numGems.Value();
        return state;
    };
    return host;
}

}  // namespace app::script
