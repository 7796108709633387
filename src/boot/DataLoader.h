#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Component.h"

namespace data {
class SaveSystem;
class SongData;
class UserData;
}  // namespace data
namespace gameplay {
struct Song;
}
namespace platform {
class GameServices;
}
namespace services {
class PlatformServiceController;
}
namespace ui {
class UIManager;
}

namespace boot {

// The gameplay scene's start-up: loads the player record (or builds the default one), counts
// the start, decides whether the tutorial plays, makes the leaderboard services and hands it
// all to the screen coordinator. Afterwards it saves the record whenever the application's
// pause state changes and when it quits.
class DataLoader : public engine::Component {
public:
    ENGINE_COMPONENT_NAME(DataLoader)

    static constexpr std::int32_t kInitialGems = 10000;

    // Without a save system (no data directory) the record lives for this run only.
    DataLoader(engine::GameObject& owner, data::SaveSystem* saveSystem,
               platform::GameServices& gameServices);
    ~DataLoader() override;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    [[nodiscard]] std::shared_ptr<data::UserData> GetUserDataFromFile();
    [[nodiscard]] std::shared_ptr<data::UserData> GetDefaultUserData() const;
    [[nodiscard]] std::vector<std::shared_ptr<data::SongData>> GetDefaultSongsData() const;
    [[nodiscard]] std::unique_ptr<services::PlatformServiceController>
    GetServiceControllerByPlatform();
    void SaveUserData();

    ui::UIManager* _UIManager = nullptr;
    std::int32_t _initialGems = kInitialGems;
    std::shared_ptr<gameplay::Song> _TutorialSong;
    std::vector<std::shared_ptr<gameplay::Song>> _songs;
    std::vector<std::int32_t> _initialAvaiableSongs;
    std::shared_ptr<data::UserData> _userData;
    bool _dataLoaded = false;
    // Development shortcuts (`--menu`, `--quick-play`) open their own screen, never the tutorial.
    bool _skipTutorial = false;

private:
    // Songs added to the game after the save was written get their default records, so their
    // progress has somewhere to go.
    static void AddMissingSongs(data::UserData& userData, const data::UserData& defaults);

    data::SaveSystem* _saveSystem;
    platform::GameServices& _gameServices;
    std::unique_ptr<services::PlatformServiceController> _servicesController;
};

}  // namespace boot
