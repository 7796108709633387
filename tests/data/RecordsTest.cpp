/*
 * Checks the in-memory records: the highest-score lookup, the search by name, and which parts of a
 * song a copy shares or leaves out.
 */
#include <gtest/gtest.h>

#include "data/DataTestSupport.h"
#include "data/UserData.h"

using datatest::Song;

TEST(UserData, HighestScoreComparesDifficultyOneOnly) {
    // Index 1 holds 0 and 7, so 7 wins although index 2 has a 9.
    data::UserData scored({Song("a", {5, 0, 0}), Song("b", {0, 7, 9})}, 1, 0, {"", -1});
    EXPECT_EQ(scored.GetHighestScoreOfAllSongs(), 7.0f);
    data::UserData unscored({Song("a", {5, 0, 9})}, 1, 0, {"", -1});
    EXPECT_EQ(unscored.GetHighestScoreOfAllSongs(), 0.0f);
}

TEST(UserData, FindsSongsByExactNameAndCopiesTheLastPlayedRecord) {
    data::LasSongPlayedData last("Sunrise", 3);
    data::UserData u({Song("Sunrise", {}), Song("Sunrise", {})}, 1, 0, last);
    // Two songs carry the same name; the first in the list is returned.
    EXPECT_EQ(u.GetSongDataOf("Sunrise"), u._songsData[0]);
    EXPECT_EQ(u.GetSongDataOf("sunrise"), nullptr);
    // Changed after u was built, to show that u has its own record.
    last._score = 99;
    EXPECT_EQ(u._lastSongPlayed->_score, 3.0f);
}

TEST(SongData, SnapshotCopySharesTheHighscoreArray) {
    auto original = Song("a", {1, 2, 3}, 4, true, 2, true, 50);
    data::SongData copy(*original);
    (*copy._highscores)[1] = 99;
    EXPECT_EQ((*original->_highscores)[1], 99.0f);
    EXPECT_EQ(copy._name, "a");
    EXPECT_EQ(copy._timesPlayed, 4.0f);
    EXPECT_TRUE(copy._avaiable);
    EXPECT_EQ(copy._stars, 2);
    EXPECT_EQ(copy._price, 50);
    EXPECT_FALSE(copy._unlockeableByGems);  // the copy leaves it out
}
