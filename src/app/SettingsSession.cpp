/*
 * Runs the settings screen by itself over a plain backdrop with one button. The constructor builds
 * the backdrop first, then the screens, and wires them: edits go to LiveSettings, back hides the
 * screen and so uncovers the button, and the button calls Reopen. BeforeFrame makes the first
 * showing.
 */
#include "app/SettingsSession.h"

#include "app/LiveSettings.h"
#include "boot/prefabs/Theme.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/settings/SettingsScreen.h"

namespace app {

SettingsSession::SettingsSession(engine::Runtime& runtime, LiveSettings& settings)
    : _settings(settings) {
    const boot::prefabs::Theme theme;
    // Under the screens: what shows once they are closed.
    engine::GameObject& closed = runtime.CreateObject("SettingsClosed");
    closed.AddComponent<engine::RectTransform>();
    closed.AddComponent<engine::Canvas>();
    engine::layout::Fill(closed, theme.skyTop);
    engine::Button& open = engine::layout::ButtonWithLabel(
        closed, "OpenSettings", {0.2f, 0.45f}, {0.8f, 0.55f}, "Open the settings",
        boot::prefabs::Theme::Pixels(
            theme.button,
            boot::prefabs::Theme::Scale(runtime.GetScreen().Width(), runtime.GetScreen().Height())),
        theme.panel, theme.ink);
    open.AddListener(this, &SettingsSession::Reopen);
    _closed = &closed;

    _screens = boot::prefabs::BuildSettingsScreens(runtime, theme);
    ui::SettingsScreen& screen = *_screens.settings;
    // Reopen asks LiveSettings for its state at each showing, so this class keeps no copy of the
    // settings that could fall out of step.
    _changes = screen.OnSettingsChanged.Connect(
        [this](const data::Settings& changed) { _settings.Change(changed); });
    (void)screen.OnBack.Connect([&screen] { screen.Hide(); });
}

void SettingsSession::BeforeFrame(float /*dtSeconds*/) {
    // At the first frame, not when made: the host is told of the settings file after that.
    if (!_opened) {
        // The flag makes this showing happen once, so a screen closed with back stays closed until
        // the button is tapped.
        _opened = true;
        Reopen();
    }
}

void SettingsSession::Reopen() {
    _screens.settings->Show(_settings.Current(), _settings.Notice());
}

}  // namespace app
