/*
 * Loads the player's record when the component starts, brings it up to date with the current songs
 * and hands it to the UI manager, then writes progress back on pause and quit. A default record
 * built from _songs is both what loading falls back on and the source of songs the save lacks. The
 * songs, the initial indices and the UI manager therefore have to be set before Start runs, and
 * saving does nothing until the load is done.
 */
#include "boot/DataLoader.h"

#include <limits>
#include <string>

#include "data/LasSongPlayedData.h"
#include "data/SaveSystem.h"
#include "data/SongData.h"
#include "data/UserData.h"
#include "engine/core/Log.h"
#include "gameplay/level/Song.h"
#include "services/MobileServicesController.h"
#include "ui/screens/UIManager.h"

namespace boot {

DataLoader::DataLoader(engine::GameObject& owner, data::SaveSystem* saveSystem,
                       platform::GameServices& gameServices)
    : Component(owner), _saveSystem(saveSystem), _gameServices(gameServices) {}

DataLoader::~DataLoader() = default;

void DataLoader::Start() {
    _userData = GetUserDataFromFile();
    _dataLoaded = true;
    // A counter read from an edited or damaged save may already be at the top of its range.
    if (_userData->_timesPlayed < std::numeric_limits<std::int32_t>::max()) {
        _userData->_timesPlayed += 1;
    }
    // A record read with -1 has just become 0, which selects the tutorial unless _skipTutorial is
    // set. One read with 0 or more is now at least 1 and does not.
    const bool isTutorial = _userData->_timesPlayed == 0 && !_skipTutorial;
    _servicesController = GetServiceControllerByPlatform();
    if (_UIManager == nullptr) {
        engine::Log::Warning("DataLoader has no screen coordinator; the game cannot start");
        return;
    }
    _UIManager->InitialSetUp(_userData, _songs, isTutorial, _TutorialSong, *_servicesController);
}

std::shared_ptr<data::UserData> DataLoader::GetUserDataFromFile() {
    std::shared_ptr<data::UserData> defaults = GetDefaultUserData();
    if (_saveSystem == nullptr) {
        return defaults;
    }
    std::shared_ptr<data::UserData> loaded = _saveSystem->LoadData(defaults);
    // Getting the same pointer back means the defaults themselves are in use, and they already
    // hold every song.
    if (loaded != defaults) {
        AddMissingSongs(*loaded, *defaults);
    }
    return loaded;
}

// Saved songs keep their progress, and those no longer among the defaults stay in the record. With
// A and B saved and A, B and C in the defaults, only C is appended, as a shared object and not a
// copy.
void DataLoader::AddMissingSongs(data::UserData& userData, const data::UserData& defaults) {
    for (const std::shared_ptr<data::SongData>& song : defaults._songsData) {
        if (userData.GetSongDataOf(song->_name) == nullptr) {
            engine::Log::InfoFormat("'%s' is new since the last save; its progress starts now",
                                    song->_name.c_str());
            userData._songsData.push_back(song);
        }
    }
}

std::vector<std::shared_ptr<data::SongData>> DataLoader::GetDefaultSongsData() const {
    std::vector<std::shared_ptr<data::SongData>> songsData;
    songsData.reserve(_songs.size());
    for (const std::shared_ptr<gameplay::Song>& song : _songs) {
        songsData.push_back(std::make_shared<data::SongData>(
            song->_name, std::make_shared<data::Highscores>(), 0.0f, false, 0,
            song->_unlockeableByGems, song->_price));
    }
    return songsData;
}

std::shared_ptr<data::UserData> DataLoader::GetDefaultUserData() const {
    std::vector<std::shared_ptr<data::SongData>> songsData = GetDefaultSongsData();
    // An index into _songs also fits songsData, because GetDefaultSongsData makes one record per
    // song in the same order.
    for (const std::int32_t index : _initialAvaiableSongs) {
        if (index < 0 || static_cast<std::size_t>(index) >= songsData.size()) {
            engine::Log::WarningFormat(
                "Initially available song %d is not one of the %zu songs; it is left out", index,
                songsData.size());
            continue;
        }
        songsData[static_cast<std::size_t>(index)]->_avaiable = true;
    }
    return std::make_shared<data::UserData>(std::move(songsData), -1, _initialGems,
                                            data::LasSongPlayedData("", -1.0f));
}

std::unique_ptr<services::PlatformServiceController> DataLoader::GetServiceControllerByPlatform() {
    return std::make_unique<services::MobileServicesController>(_gameServices);
}

// The flag is ignored, so a call for resuming saves just as one for pausing does.
void DataLoader::OnApplicationPause(bool /*paused*/) {
    SaveUserData();
}

void DataLoader::OnApplicationQuit() {
    SaveUserData();
}

void DataLoader::SaveUserData() {
    // Until Start has loaded the record, _userData gives the fallback below nothing to write.
    if (!_dataLoaded) {
        return;
    }
    std::shared_ptr<data::UserData> data =
        _UIManager != nullptr ? _UIManager->GetUserDataToSave() : nullptr;
    if (data == nullptr) {
        // The record loaded at start-up, not a fresh default one: writing defaults here would
        // replace the player's saved progress with an empty record.
        data = _userData;
    }
    // A count of 0 is stored as -1, so the next start raises it to 0 and selects the tutorial
    // again; 1 or more is stored unchanged.
    if (data->_timesPlayed <= 0) {
        data->_timesPlayed = -1;
    }
    if (_saveSystem == nullptr) {
        return;
    }
    const platform::IoStatus status = _saveSystem->SaveData(*data);
    if (!status.Ok()) {
        // Not retried: the previous save is still whole, and the next pause or quit tries again.
        engine::Log::WarningFormat("The progress could not be saved (%s)", status.error.c_str());
    }
}

}  // namespace boot
