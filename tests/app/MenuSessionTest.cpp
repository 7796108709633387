// The record `sprout --menu` opens on: a first start's, and a saved one that predates songs.
#include <gtest/gtest.h>

#include <memory>

#include "app/MenuSession.h"
#include "data/UserData.h"
#include "gameplay/level/Song.h"

namespace {

// Builds a small song catalogue in memory and checks the player records derived from it, one made
// from nothing and one topped up from an older save. Each test calls the builder anew, so no song
// objects are shared between them. The checks find songs by index, so the order of the specs
// matters.
boot::SongCatalogue Catalogue() {
    boot::SongCatalogue catalogue;
    struct Spec {
        const char* name;
        bool byGems;
        std::int32_t price;
    };
    for (const Spec& s :
         {Spec{"Tutorial", true, 0}, Spec{"Paid", true, 300}, Spec{"Ad", false, 0}}) {
        auto song = std::make_shared<gameplay::Song>();
        song->_name = s.name;
        song->_unlockeableByGems = s.byGems;
        song->_price = s.price;
        catalogue.songs.push_back(song);
    }
    catalogue.initialAvailableSongs = {0, 7};  // 7 is past the list: ignored
    return catalogue;
}

TEST(MenuSession, AFirstStartRecordHoldsEverySongWithOnlyTheFirstStartSongsAvailable) {
    const auto record = app::MenuSession::DefaultRecord(Catalogue());
    ASSERT_EQ(record->_songsData.size(), 3u);
    EXPECT_EQ(record->_numGems, app::MenuSession::kInitialGems);
    EXPECT_EQ(record->_timesPlayed, -1);
    EXPECT_EQ(record->_lastSongPlayed->_score, -1.0f);
    // Only index 0 of {0, 7} names a song here, so "Tutorial" is available and "Paid" at index 1
    // is not.
    EXPECT_TRUE(record->_songsData[0]->_avaiable);
    EXPECT_FALSE(record->_songsData[1]->_avaiable);
    EXPECT_EQ(record->_songsData[1]->_price, 300);
    EXPECT_TRUE(record->_songsData[1]->_unlockeableByGems);
    EXPECT_FALSE(record->_songsData[2]->_unlockeableByGems);
}

TEST(MenuSession, ASavedRecordGetsFreshRecordsForSongsAddedSinceAndKeepsItsOwn) {
    // The catalogue supplies no stars, play count or gem total, so finding 3, 4 and 42 afterwards
    // shows the saved values survived.
    data::UserData saved(
        {std::make_shared<data::SongData>("Tutorial", std::make_shared<data::Highscores>(), 4.0f,
                                          true, 3, true, 0)},
        5, 42, data::LasSongPlayedData("", -1.0f));
    app::MenuSession::AddMissingSongs(saved, Catalogue());
    // One saved song plus the missing "Paid" and "Ad" makes three; a duplicated "Tutorial" would
    // make four.
    ASSERT_EQ(saved._songsData.size(), 3u);
    EXPECT_EQ(saved._songsData[0]->_stars, 3);
    EXPECT_EQ(saved._songsData[0]->_timesPlayed, 4.0f);
    EXPECT_EQ(saved._songsData[2]->_name, "Ad");
    EXPECT_FALSE(saved._songsData[2]->_avaiable);
    EXPECT_EQ(saved._numGems, 42);
}

}  // namespace
