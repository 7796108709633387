/*
 * Checks how a controller keeps one shared user record in step with play and passes the total
 * score to the platform services. The tests change scores, song progress or gems, call the
 * controller, then read the record or the recorded reports directly. Initialize copies the current
 * song and score and subscribes to later score changes.
 */
#include "data/UserDataController.h"

#include <gtest/gtest.h>

#include <limits>

#include "data/DataTestSupport.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Song.h"
#include "services/PlatformServiceController.h"

using datatest::Song;

namespace {

// Stands in for the platform and keeps the reported scores in call order, so a test can compare
// the whole list.
class RecordingServices final : public services::PlatformServiceController {
public:
    void ShowLeaderBoard() override {}
    void ReportScoreToLeaderBoard(float newScore) override { reports.push_back(newScore); }
    std::vector<float> reports;

protected:
    void Initialize() override {}
};

class UserDataControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<data::UserData> record = std::make_shared<data::UserData>(
        std::vector<std::shared_ptr<data::SongData>>{
            Song("A", {0, 120.7f, 0}, 1, true, 1), Song("B", {0, 300.6f, 0}), Song("C", {5, 0, 9})},
        3, 10, data::LasSongPlayedData("", -1));
    RecordingServices services;
    // Declared after record and services because members are built in declaration order and this
    // one is built from both.
    data::UserDataController controller{record, services};
};

}  // namespace

TEST_F(UserDataControllerTest, FollowsTheSongAndEveryScoreUntilReset) {
    gameplay::ScoreController score;
    // Set before Initialize, so the 7 can only arrive by a copy made there; 10 and 25 arrive
    // through the observer.
    score._score.Set(7);
    gameplay::Song song;
    song._name = "B";
    controller.Initialize(score, song);
    EXPECT_EQ(record->_lastSongPlayed->_name, "B");
    EXPECT_EQ(record->_lastSongPlayed->_score, 7.0f);
    score._score.Set(10);
    score._score.Set(25);
    EXPECT_EQ(record->_lastSongPlayed->_score, 25.0f);
    controller.ResetLastPlayedSong();
    EXPECT_EQ(record->_lastSongPlayed->_name, "");
    EXPECT_EQ(record->_lastSongPlayed->_score, -1.0f);
    controller.Initialize(score, song);  // a second level: still one handler
    EXPECT_EQ(score._score.ObserverCount(), 1u);
}

TEST_F(UserDataControllerTest, WritesProgressBackAndReportsTheTruncatedTotal) {
    auto progress = std::make_shared<data::SongData>(*record->_songsData[0]);
    auto scores = std::make_shared<data::Highscores>(data::Highscores{1, 150.2f, 3});
    progress->_highscores = scores;
    progress->_timesPlayed = 9;
    progress->_stars = 3;
    progress->_avaiable = false;
    progress->_price = 999;
    controller.UpdateSongProgressData(*progress);
    const data::SongData& a = *record->_songsData[0];
    // Compares pointers: the record must hold this very array, which is why changing an entry
    // through `scores` further down alters the total.
    EXPECT_EQ(a._highscores, scores);
    EXPECT_EQ(a._timesPlayed, 9.0f);
    EXPECT_EQ(a._stars, 3);
    // Availability and price are not progress, so the false and 999 set above must not be copied.
    EXPECT_TRUE(a._avaiable);
    EXPECT_EQ(a._price, 0);

    auto unknown = Song("Nope", {1, 1, 1});
    // A song the record does not know is ignored, not added.
    controller.UpdateSongProgressData(*unknown);
    EXPECT_EQ(record->GetSongDataOf("Nope"), nullptr);

    (*scores)[1] = 120.7f;
    // The middle scores are summed and then truncated: 120.7 + 300.6 + 0 = 421.3 gives 421.
    // Truncating each song first would give 420.
    controller.UpdateTotalScoreData();
    EXPECT_EQ(services.reports, (std::vector<float>{421.0f}));
}

TEST_F(UserDataControllerTest, CopiesTheGemBalanceAndCountsStarts) {
    gameplay::GemsController gems(250);
    controller.UpdateGemsData(gems);
    EXPECT_EQ(record->_numGems, 250);
    controller.IncreaseTimesPlayed();
    EXPECT_EQ(record->_timesPlayed, 4);
    record->_timesPlayed = std::numeric_limits<std::int32_t>::max();  // an edited save
    // The counter stays at its maximum, since adding one would overflow a signed integer.
    controller.IncreaseTimesPlayed();
    EXPECT_EQ(record->_timesPlayed, std::numeric_limits<std::int32_t>::max());
}
