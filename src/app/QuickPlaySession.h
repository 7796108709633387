#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/Session.h"
#include "boot/GameplaySceneBuilder.h"
#include "engine/core/Event.h"
#include "engine/fx/Material.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/Song.h"

namespace gameplay {
class GameManager;
struct HitInfo;
}  // namespace gameplay
namespace boot {
class LevelBot;
class LevelScreenFlow;
namespace prefabs {
struct GameplayScreen;
}
}  // namespace boot
namespace data {
class SongData;
}
namespace engine {
class GameObject;
class ParticleEffect;
}  // namespace engine
namespace platform {
class Haptics;
}
namespace ui {
class InitialCountDown;
}

namespace app {

// One song played at once on the gameplay scene through the game manager and the gameplay
// screen: the start countdown, play, pause (Escape or the pause control) with resume and give
// up. A lost level shows a plain "Level lost" line until the results screen exists, and starts
// again on a tap or a key (after a moment with --autoplay). The plant, the hit bursts, the
// haptics and the sky are the scene's own components; the plant's clips come from the content
// folder's anim/ (the build's content when contentDir is empty).
class QuickPlaySession final : public Session {
public:
    QuickPlaySession(engine::Runtime& runtime, std::shared_ptr<gameplay::Song> song,
                     gameplay::Difficult difficult, bool autoplay, platform::Haptics& haptics,
                     const std::string& contentDir = {});
    ~QuickPlaySession() override;

    // What the bot does: plays every note (On), taps nothing (Miss: the notes go by, and a lost
    // level still starts again by itself), or is gone and the player plays (Off).
    enum class Autoplay { Off, On, Miss };
    void SetAutoplay(Autoplay autoplay);
    // The first level teaches: the tutorial overlay shows until the first note is hit.
    void ShowTutorialOverlay();
    // The start countdown is running; the song has not begun.
    [[nodiscard]] bool Counting() const;
    [[nodiscard]] const boot::prefabs::GameplayScreen& Screen() const { return *_screen; }

    void BeforeFrame(float dtSeconds) override;
    void AfterFrame() override;
    void DrawOverlay(platform::desktop::Painter& painter, engine::Runtime& runtime,
                     float framesPerSecond) override;
    [[nodiscard]] const engine::Material* Sky() const override { return _scene.skyMaterial.get(); }
    [[nodiscard]] const boot::GameplayScene& Scene() const { return _scene; }
    [[nodiscard]] gameplay::GameManager& GameManager() const { return *_gameManager; }
    [[nodiscard]] const gameplay::GemsController& Wallet() const { return _wallet; }
    [[nodiscard]] const gameplay::Song& CurrentSong() const { return *_song; }
    [[nodiscard]] bool LevelLost() const { return _lostFrame >= 0; }
    // Levels started so far, the first included.
    [[nodiscard]] std::int32_t LevelsStarted() const { return _levels; }
    // The hit area's judging box in the world, which the band's picture covers.
    [[nodiscard]] engine::Bounds HitBox() const;

private:
    void StartLevel();
    // The record's best score at the difficulty played.
    [[nodiscard]] float& BestScore() const;

    engine::Runtime& _runtime;
    std::shared_ptr<gameplay::Song> _song;
    gameplay::Difficult _difficult;
    bool _autoplay;
    bool _botTaps;
    boot::GameplayScene _scene;
    gameplay::GameManager* _gameManager = nullptr;
    std::unique_ptr<boot::prefabs::GameplayScreen> _screen;
    ui::InitialCountDown* _countdown = nullptr;
    std::unique_ptr<boot::LevelScreenFlow> _flow;
    engine::GameObject* _lostLine = nullptr;
    // The song's progress for this run only: best score per difficulty and stars.
    std::shared_ptr<data::SongData> _record;
    std::unique_ptr<boot::LevelBot> _bot;
    gameplay::GemsController _wallet{0};
    engine::GameObject* _bandView = nullptr;
    std::array<engine::GameObject*, 3> _railViews{};
    std::int64_t _lostFrame = -1;
    double _lostAtSeconds = 0.0;
    std::int32_t _levels = 0;
    engine::ScopedConnection _onLost, _onFirstHit;
};

}  // namespace app
