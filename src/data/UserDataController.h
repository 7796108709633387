#pragma once

#include <memory>
#include <string_view>

#include "data/UserData.h"
#include "engine/core/Reactive.h"

namespace gameplay {
class GemsController;
class ScoreController;
struct Song;
}  // namespace gameplay

namespace services {
class PlatformServiceController;
}

namespace data {

// Keeper of the loaded player record while the game runs: follows the song being played and
// its score, writes the menu's progress snapshot back, copies the gem balance, resets the
// last-played record before a save and reports the total score to the leaderboard.
class UserDataController {
public:
    UserDataController(std::shared_ptr<UserData> initialUserData,
                       services::PlatformServiceController& servicesController);

    // At the end of every level set-up. Every later score value lands in the last-played record.
    void Initialize(gameplay::ScoreController& scoreController, const gameplay::Song& song);
    void UpdateLastScore(float score);
    void ResetLastPlayedSong();
    // Highscores (the array itself), play count and stars of the entry with the same name.
    void UpdateSongProgressData(const SongData& newProgressData);
    // Sum of every song's difficulty-1 highscore, truncated toward zero.
    void UpdateTotalScoreData();
    void UpdateGemsData(const gameplay::GemsController& gemsController);
    void IncreaseTimesPlayed();
    [[nodiscard]] std::shared_ptr<SongData> GetProgressDataOf(std::string_view name) const;

    [[nodiscard]] const std::shared_ptr<UserData>& GetUserData() const { return _userData; }
    void SetUserData(std::shared_ptr<UserData> userData) { _userData = std::move(userData); }

private:
    LasSongPlayedData& LastPlayed();

    services::PlatformServiceController& _servicesController;
    std::shared_ptr<UserData> _userData;
    // One observation is enough: every level's score controller is the same object, and a new
    // Initialize would only add a second handler doing the same assignment.
    engine::Subscription _scoreSubscription;
};

}  // namespace data
