#include "app/script/SessionHooks.h"

#include "app/QuickPlaySession.h"
#include "boot/InterimLevelDriver.h"
#include "gameplay/judging/KeyboardTapSource.h"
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
    host.state = [level] {
        GameState state;
        boot::InterimLevelDriver& driver = level->Driver();
        state.song = level->CurrentSong()._name;
        state.score = driver.GetScoreController()._score.Value();
        state.combo = driver.GetScoreController()._combo.Value();
        state.health = driver.GetHPController()._hp._currentHP.Value();
        const gameplay::PlayableSong* playable = driver.GetPlayableSong();
        state.loopCount = playable != nullptr ? playable->_loopCount : 0;
        state.gems = level->Wallet()._numGems.Value();
        return state;
    };
    return host;
}

}  // namespace app::script
