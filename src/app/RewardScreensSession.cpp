/*
 * Shows one reward screen, picked by name, on a gameplay scene filled with sample progress. Make
 * turns unknown names away before anything is built; the constructor then builds all the screens,
 * whichever was chosen, and fills in the sample values. The first BeforeFrame shows the chosen
 * screen and connects its exits. Later calls count _secondsToNext down, then show the screen again
 * or, for the counter, add gems.
 */
#include "app/RewardScreensSession.h"

#include <array>
#include <string_view>

#include "boot/AnimatorControllerLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/notes/OnsetTrackPlayer.h"
#include "gameplay/notes/PlayableSong.h"
#include "platform/PosixFileSystem.h"
#include "ui/screens/GameplayUIController.h"
#include "ui/screens/GemIcon.h"
#include "ui/screens/GemsUI.h"
#include "ui/screens/ProgressBar.h"
#include "ui/screens/ResulstUIController.h"
#include "ui/screens/ScoreUI.h"
#include "ui/screens/SongStar.h"
#include "ui/screens/WinUI.h"

namespace app {

namespace {

// A name added here also needs a branch in ShowScreen and in BeforeFrame; without one it behaves
// as the counter, which is the last case in both.
constexpr std::array<std::string_view, 3> kKnown = {"results", "win", "counter"};
// A screen left through a control comes back after a moment, as after another level.
constexpr float kAgainSeconds = 1.5f;
constexpr float kCounterGainSeconds = 1.0f;

}  // namespace

std::unique_ptr<RewardScreensSession> RewardScreensSession::Make(engine::Runtime& runtime,
                                                                 const std::string& screen,
                                                                 const std::string& contentDir,
                                                                 platform::Haptics& haptics,
                                                                 std::string& error) {
    for (std::string_view known : kKnown) {
        if (screen == known) {
            return std::unique_ptr<RewardScreensSession>(
                new RewardScreensSession(runtime, screen, contentDir, haptics));
        }
    }
    error = "unknown screen \"" + screen + "\"; try one of: " + kScreens;
    return nullptr;
}

RewardScreensSession::RewardScreensSession(engine::Runtime& runtime, std::string screen,
                                           const std::string& contentDir,
                                           platform::Haptics& haptics)
    : _runtime(runtime),
      _screen(std::move(screen)),
      _user({}, 3, 240, data::LasSongPlayedData("", -1.0f)),
      _songData("Demo", std::make_shared<data::Highscores>(), 3.0f, true, 2, false, 0) {
    platform::PosixFileSystem files;
    const boot::AnimatorControllers controllers =
        boot::AnimatorControllerLoader(files).LoadContent(contentDir);
    boot::GameplaySceneSettings settings;
    // Points at a local, so settings serve only the build calls in this constructor.
    settings.animatorControllers = &controllers;
    settings.haptics = &haptics;
    settings.skyBlendSeconds = 3600.0f;  // a still sky behind the screens
    _scene = boot::BuildGameplayScene(runtime, settings);
    _gameplay = boot::prefabs::BuildGameplayScreen(runtime, _scene, settings);
    _counter = boot::prefabs::BuildGemsCounter(runtime);
    _results = boot::prefabs::BuildResultsScreen(runtime);
    // The win screen is given the counter's icon, so the counter has to be built before it.
    _win = boot::prefabs::BuildWinScreen(runtime, _counter.icon->GetTransform());

    // The counter is initialised with the user first, because the next line dereferences the gems
    // controller obtained from it.
    _counter.gemsUI->Initialize(_user);
    _win.controller->Initialize(*_counter.gemsUI->GetGemsController());

    // A level lost at 12 840 points, two stars in, after a loop: what the screens are shown for.
    engine::GameObject& songObject = runtime.CreateObject("PlayableSong");
    songObject.AddComponent<engine::AudioSource>();
    songObject.AddComponent<gameplay::OnsetTrackPlayer>();
    _song = &songObject.AddComponent<gameplay::PlayableSong>();
    _song->_loopCount = 1;
    _difficult._id = 1;
    _difficult._name = "Normal";
    _score._highScore.Set(12840.0f);
    _results.controller->Initialize(_songData, _score, *_song, _difficult);
    // No level is started here, so the score text, the bar and its stars are set by hand.
    _gameplay.scoreUI->_score->SetText("12840");
    _gameplay.progressBar->_slider->SetValueWithoutNotify(0.72f);
    // Bounded by the bar's own stars as well, so a bar with only one fills just that one.
    for (std::size_t i = 0; i < 2 && i < _gameplay.progressBar->_stars.size(); ++i) {
        _gameplay.progressBar->_stars[i]->_fill->SetActive(true);
    }
}

void RewardScreensSession::BeforeFrame(float dtSeconds) {
    // The first call only shows the screen; its frame time is not counted against the countdown
    // that ShowScreen may have set.
    if (!_shown) {
        _shown = true;
        ShowScreen();
        return;
    }
    // Zero or less means nothing is pending, which is the state while a results or win screen
    // waits for the player. After an exit sets 1.5, frames of 0.5 seconds bring it to 1.0, 0.5 and
    // then 0, and the third one shows the screen again.
    if (_secondsToNext <= 0.0f) {
        return;
    }
    _secondsToNext -= dtSeconds;
    if (_secondsToNext > 0.0f) {
        return;
    }
    // Show is called directly instead of going through ShowScreen, which would connect the exit
    // handlers a second time.
    if (_screen == "results") {
        _results.controller->Show();
    } else if (_screen == "win") {
        _win.controller->Show();
    } else {
        _counter.gemsUI->GetGemsController()->AddGems(10);
        // The counter rearms itself here and so gains 10 gems about once a second; the other
        // screens wait for one of their exits to set the time.
        _secondsToNext = kCounterGainSeconds;
    }
}

void RewardScreensSession::ShowScreen() {
    // Makes an exit handler for a given panel: it hides the panel and starts the countdown to its
    // return. The inner lambda refers to the panel itself, not to the parameter, so it stays valid
    // after this function returns for as long as the panel lives.
    auto leave = [this](ui::UIPanel& panel) {
        return [this, &panel] {
            panel.Hide();
            _secondsToNext = kAgainSeconds;
        };
    };
    if (_screen == "results") {
        _gameplay.controller->Hide();
        // The bar and the score belong to the gameplay screen, hidden just above, so they are
        // moved onto the results panel to appear with it.
        _results.controller->MoveToThisPanel(_gameplay.progressBar->GetTransform());
        _results.controller->MoveToThisPanel(_gameplay.scoreUI->GetTransform());
        _results.controller->Show();
        // Whatever the way out, the results come back, as for a level lost again.
        _connections.emplace_back(
            _results.controller->OnBackToMainMenu.Connect(leave(*_results.controller)));
        _connections.emplace_back(
            _results.controller->OnShowWinUI.Connect(leave(*_results.controller)));
        _connections.emplace_back(
            _results.controller->OnLevelContinue.Connect(leave(*_results.controller)));
        return;
    }
    if (_screen == "win") {
        _gameplay.controller->Hide();
        _win.controller->MoveToThisPanel(_gameplay.progressBar->GetTransform());
        // The win screen was built around the counter's icon, so the counter is shown along with
        // it.
        _counter.gemsUI->Show();
        _win.controller->Show();
        _connections.emplace_back(
            _win.controller->OnBackToMainMenu.Connect(leave(*_win.controller)));
        _connections.emplace_back(
            _win.controller->OnContinueLevelWithLoop.Connect(leave(*_win.controller)));
        return;
    }
    // The counter has no exits to connect; the time set here starts its repeating gain.
    _gameplay.controller->Show();
    _counter.gemsUI->Show();
    _secondsToNext = kCounterGainSeconds;
}

}  // namespace app
