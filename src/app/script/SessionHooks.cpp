#include "app/script/SessionHooks.h"

#include "app/GameSession.h"
#include "app/PlantPoseSession.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/PlayableSong.h"

namespace app::script {

ScriptHost SessionHooks(Session& session) {
    ScriptHost host;
    auto* game = dynamic_cast<GameSession*>(&session);
    if (game == nullptr) {
        return host;
    }
    // Where the keyboard's rail keys tap, so a script's rail taps meet the same judging.
    host.railPoint = [game](int rail) -> std::optional<engine::Vector2> {
        const boot::GameplaySceneParts* parts = game->Parts();
        const gameplay::KeyboardTapSource* keys =
            parts != nullptr ? parts->world.keyboardTaps : nullptr;
        return keys != nullptr ? keys->RailPoint(rail) : std::nullopt;
    };
    host.autoplay = [game](AutoplayMode mode) {
        game->SetAutoplay(mode == AutoplayMode::On     ? GameSession::Autoplay::On
                          : mode == AutoplayMode::Miss ? GameSession::Autoplay::Miss
                                                       : GameSession::Autoplay::Off);
        return true;
    };
    host.plantPose = [game](const std::string& pose) {
        const boot::GameplaySceneParts* parts = game->Parts();
        if (parts == nullptr || parts->world.plantController == nullptr) {
            return false;
        }
        PlantPoseSession::Hold(*parts->world.plantController, pose);
        return true;
    };
    host.state = [game] {
        GameState state;
        const boot::GameplaySceneParts* parts = game->Parts();
        if (parts == nullptr) {
            return state;
        }
        state.gems = game->Gems();
        const gameplay::Song* song = game->CurrentSong();
        const gameplay::GameplayControllers* controllers =
            parts->world.gameManager->GetGameplayControllers();
        if (song == nullptr || controllers == nullptr) {
            return state;
        }
        state.song = song->_name;
        state.score = controllers->_scoreController._score.Value();
        state.combo = controllers->_scoreController._combo.Value();
        state.health = controllers->_hpController._hp._currentHP.Value();
        const gameplay::PlayableSong* playable = controllers->_playableSong;
        state.loopCount = playable != nullptr ? playable->_loopCount : 0;
        return state;
    };
    return host;
}

}  // namespace app::script
