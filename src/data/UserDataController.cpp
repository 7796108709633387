/*
 * Applies gameplay results to the player record in place: scores arrive through a subscription,
 * while progress, gem and play-count changes come by direct call. The last-played entry is reached
 * through one accessor that creates it on demand, so the methods using it need no null check.
 */
#include "data/UserDataController.h"

#include <cmath>
#include <limits>

#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Song.h"
#include "services/PlatformServiceController.h"

namespace data {

UserDataController::UserDataController(std::shared_ptr<UserData> initialUserData,
                                       services::PlatformServiceController& servicesController)
    : _servicesController(servicesController), _userData(std::move(initialUserData)) {}

void UserDataController::Initialize(gameplay::ScoreController& scoreController,
                                    const gameplay::Song& song) {
    // The handler looks the record up on each call, so scores follow a record swapped in by
    // SetUserData.
    _scoreSubscription =
        scoreController._score.Subscribe([this](float score) { UpdateLastScore(score); });
    LastPlayed()._name = song._name;
}

void UserDataController::UpdateLastScore(float score) {
    LastPlayed()._score = score;
}

void UserDataController::ResetLastPlayedSong() {
    LasSongPlayedData& last = LastPlayed();
    last._score = -1.0f;
    last._name.clear();
}

void UserDataController::UpdateSongProgressData(const SongData& newProgressData) {
    std::shared_ptr<SongData> entry = GetProgressDataOf(newProgressData._name);
    // An unknown name is ignored; no entry is added.
    if (!entry) {
        return;
    }
    // The entry and the snapshot then share one array, so a later write through either shows in
    // both.
    entry->_highscores = newProgressData._highscores;
    entry->_timesPlayed = newProgressData._timesPlayed;
    entry->_stars = newProgressData._stars;
}

void UserDataController::UpdateTotalScoreData() {
    float total = 0.0f;
    for (const auto& song : _userData->_songsData) {
        total += (*song->_highscores)[1];
    }
    // Truncation applies to the sum, not to each score: 10.6 and 20.7 give 31, not 30.
    _servicesController.ReportScoreToLeaderBoard(std::trunc(total));
}

void UserDataController::UpdateGemsData(const gameplay::GemsController& gemsController) {
    _userData->_numGems = gemsController._numGems.Value();
}

// A counter read from an edited or damaged save may already be at the top of its range.
void UserDataController::IncreaseTimesPlayed() {
    if (_userData->_timesPlayed < std::numeric_limits<std::int32_t>::max()) {
        _userData->_timesPlayed += 1;
    }
}

std::shared_ptr<SongData> UserDataController::GetProgressDataOf(std::string_view name) const {
    return _userData->GetSongDataOf(name);
}

LasSongPlayedData& UserDataController::LastPlayed() {
    // The values match what ResetLastPlayedSong leaves behind.
    if (!_userData->_lastSongPlayed) {
        _userData->_lastSongPlayed = std::make_shared<LasSongPlayedData>("", -1.0f);
    }
    return *_userData->_lastSongPlayed;
}

}  // namespace data
