#pragma once

#include "app/Session.h"
#include "boot/prefabs/SettingsScreensBuilder.h"
#include "engine/core/Event.h"

namespace engine {
class GameObject;
}

namespace app {

class LiveSettings;

// `sprout --settings` (developer): the settings screen alone, its changes applied and kept as
// in the game. "Back" leaves a line to tap for opening it again, there being nothing else to go
// back to.
class SettingsSession final : public Session {
public:
    SettingsSession(engine::Runtime& runtime, LiveSettings& settings);

    void BeforeFrame(float dtSeconds) override;
    [[nodiscard]] const boot::prefabs::SettingsScreens& Screens() const { return _screens; }

private:
    void Reopen();

    LiveSettings& _settings;
    boot::prefabs::SettingsScreens _screens;
    engine::GameObject* _closed = nullptr;
    engine::ScopedConnection _changes;
    bool _opened = false;
};

}  // namespace app
