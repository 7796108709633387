/*
 * Gives a script its way into the running level: tapping rails, switching the bot, holding a plant
 * pose and reading the state. SessionHooks checks the kind of session once and fills a ScriptHost
 * with lambdas. Each lambda holds just a pointer to the session and asks LevelOf for the level
 * when it is called, since a menu session may have no level at that moment. The session must
 * therefore outlive the returned host.
 */
#include "app/script/SessionHooks.h"

#include "app/MenuSession.h"
#include "app/PlantPoseSession.h"
#include "app/QuickPlaySession.h"
#include "gameplay/judging/HPController.h"
#include "gameplay/judging/KeyboardTapSource.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/notes/PlayableSong.h"

namespace app::script {

namespace {
// The level being played: quick play's own, or the one the menu's chosen song started.
QuickPlaySession* LevelOf(Session& session) {
    if (auto* level = dynamic_cast<QuickPlaySession*>(&session)) {
        return level;
    }
    if (auto* menu = dynamic_cast<MenuSession*>(&session)) {
        return menu->Level();
    }
    return nullptr;
}
}  // namespace

ScriptHost SessionHooks(Session& session) {
    ScriptHost host;
    // Another kind of session gets the host back with none of the hooks below set.
    if (dynamic_cast<QuickPlaySession*>(&session) == nullptr &&
        dynamic_cast<MenuSession*>(&session) == nullptr) {
        return host;
    }
    // Captured by value, so the lambdas hold no reference to this call's locals.
    Session* played = &session;
    // Where the keyboard's rail keys tap, so a script's rail taps meet the same judging.
    host.railPoint = [played](int rail) -> std::optional<engine::Vector2> {
        QuickPlaySession* level = LevelOf(*played);
        const gameplay::KeyboardTapSource* keys =
            level != nullptr ? level->Scene().keyboardTaps : nullptr;
        // No level or no keyboard source gives nullopt, so the caller must check before using the
        // point.
        return keys != nullptr ? keys->RailPoint(rail) : std::nullopt;
    };
    host.autoplay = [played](AutoplayMode mode) {
        QuickPlaySession* level = LevelOf(*played);
        // False tells the caller that there was no level to act on.
        if (level == nullptr) {
            return false;
        }
        level->SetAutoplay(mode == AutoplayMode::On     ? QuickPlaySession::Autoplay::On
                           : mode == AutoplayMode::Miss ? QuickPlaySession::Autoplay::Miss
                                                        : QuickPlaySession::Autoplay::Off);
        return true;
    };
    host.plantPose = [played](const std::string& pose) {
        QuickPlaySession* level = LevelOf(*played);
        // Hold takes the controller by reference, so a null one has to be turned away first.
        if (level == nullptr || level->Scene().plantController == nullptr) {
            return false;
        }
        PlantPoseSession::Hold(*level->Scene().plantController, pose);
        return true;
    };
    host.state = [played] {
        GameState state;
        QuickPlaySession* level = LevelOf(*played);
        // Without a level the caller gets a GameState with its default values, not an error.
        if (level == nullptr) {
            return state;
        }
        const gameplay::GameplayControllers& controllers =
            *level->GameManager().GetGameplayControllers();
        state.song = level->CurrentSong()._name;
        state.score = controllers._scoreController._score.Value();
        state.combo = controllers._scoreController._combo.Value();
        state.health = controllers._hpController._hp._currentHP.Value();
        const gameplay::PlayableSong* playable = controllers._playableSong;
        // A level can be there without a playable song; the loop count is then 0.
        state.loopCount = playable != nullptr ? playable->_loopCount : 0;
        state.gems = level->Wallet()._numGems.Value();
        return state;
    };
    return host;
}

}  // namespace app::script
