/*
 * Builds a complete main menu for tests from a short list of songs. The constructor turns each
 * catalogue entry into a song and a matching player record, hands both to the menu with a wallet,
 * shows it and runs one frame, so a test starts on a menu that is laid out. Tests then reach
 * entries and their buttons by index and object name, and read results from the same records,
 * wallet and haptics recorder the menu works on.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boot/prefabs/MainMenuPrefab.h"
#include "data/UserData.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/level/Song.h"
#include "platform/headless/RecordingHaptics.h"
#include "services/AdTestScene.h"
#include "ui/menu/MainMenuUIController.h"
#include "ui/menu/SongChoser.h"
#include "ui/menu/SongUI.h"

namespace menutest {

// One catalogue song and the player's record of it.
struct MenuSong {
    std::string name;
    // A song that isn't available offers a purchase when this next flag is set and an ad when it
    // is not; price matters only for the purchase.
    bool avaiable = true;
    bool unlockeableByGems = true;
    std::int32_t price = 0;
    std::int32_t stars = 0;
};

// The menu as the game builds it, on a started ad stack, initialised with these songs (the
// first is the tutorial song) and shown.
struct MenuScene : adtest::AdScene {
    explicit MenuScene(const std::vector<MenuSong>& catalogue, std::int32_t gems = 0,
                       int width = 540, int height = 960)
        : wallet(gems) {
        // The size is set before the menu is built, so its first layout already uses it.
        runtime.GetScreen().SetSize(width, height);
        std::vector<std::shared_ptr<data::SongData>> records;
        for (const MenuSong& s : catalogue) {
            auto song = std::make_shared<gameplay::Song>();
            song->_name = s.name;
            song->_price = s.price;
            song->_unlockeableByGems = s.unlockeableByGems;
            // Song and record are added in the same pass, so one index means the same song in
            // songs, in the user's records and in the entries.
            songs.push_back(song);
            records.push_back(std::make_shared<data::SongData>(
                s.name, std::make_shared<data::Highscores>(), 0.0f, s.avaiable, s.stars,
                s.unlockeableByGems, s.price));
        }
        user = std::make_shared<data::UserData>(records, 1, gems, data::LasSongPlayedData("", -1));
        boot::prefabs::MainMenuSettings settings;
        // A song starts at the difficulty of id 1, so the list must hold one; the ids also index
        // the highscores.
        settings.difficulties = {{"Easy", 0, 0.8f}, {"Normal", 1, 1.0f}, {"Hard", 2, 1.3f}};
        settings.haptics = &haptics;
        menu = boot::prefabs::BuildMainMenu(runtime, settings);
        // An empty catalogue passes a null tutorial song. The callback captures this, so the scene
        // has to stay where it was built.
        menu.controller->Initialize(*user, songs, wallet, songs.empty() ? nullptr : songs[0],
                                    [this] { ++leaderboardShown; });
        menu.controller->Show();
        runtime.Tick(kFrameSeconds);
    }

    // An index past the end throws from at().
    [[nodiscard]] ui::SongUI& Entry(std::size_t i) const {
        return *menu.songChooser->GetSongsUI().at(i);
    }
    // The entry's control of that name, as a script finds it ("Sunny Rows/_play").
    [[nodiscard]] engine::Button* Control(std::size_t i, const std::string& name) const {
        for (auto* button : ButtonsOf(i)) {
            if (button->GetGameObject().Name() == name) {
                return button;
            }
        }
        return nullptr;
    }
    // A missing button counts as not shown, and so does one whose parent is hidden.
    [[nodiscard]] bool Shows(std::size_t i, const std::string& name) const {
        const engine::Button* button = Control(i, name);
        return button != nullptr && button->GetGameObject().ActiveInHierarchy();
    }
    [[nodiscard]] std::vector<engine::Button*> ButtonsOf(std::size_t i) const {
        std::vector<engine::Button*> out;
        // The true includes inactive objects, so hidden controls can be found and pressed from
        // code.
        Entry(i).GetGameObject().GetComponentsInChildren<engine::Button>(out, true);
        return out;
    }

    platform::headless::RecordingHaptics haptics;
    gameplay::GemsController wallet;
    std::vector<std::shared_ptr<gameplay::Song>> songs;
    std::shared_ptr<data::UserData> user;
    boot::prefabs::MainMenu menu;
    int leaderboardShown = 0;
};

}  // namespace menutest
