// The song list as the menu builds it: entries, purchases, ad unlocks and the song choice.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/core/Log.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/level/Difficult.h"
#include "platform/headless/ScriptedAdMediationSdk.h"
#include "ui/menu/ButtonController.h"
#include "ui/menu/DifficultChoser.h"
#include "ui/menu/MenuTestScene.h"

namespace {

using menutest::MenuScene;
using menutest::MenuSong;
using platform::FullscreenFormat;

// One song for each state an entry can be in: playable, for sale at 150 gems, and unlocked by an
// ad. Tests refer to them by index, so the order must stay.
const std::vector<MenuSong> kCatalogue = {
    {"First Sprout", true, true, 0, 2},
    {"Sunny Rows", false, true, 150, 0},
    {"Moonlit Greenhouse", false, false, 0, 0},
};

TEST(SongChoser, EachEntryIsNamedAfterItsSongAndShowsTheControlOfItsState) {
    MenuScene scene(kCatalogue);
    ASSERT_EQ(scene.menu.songChooser->GetSongsUI().size(), 3u);
    EXPECT_EQ(scene.Entry(1).GetGameObject().Name(), "Sunny Rows");
    EXPECT_EQ(scene.Entry(1)._text->GetText(), "Sunny Rows");
    // Entries hold the player's own records, not copies.
    EXPECT_EQ(scene.Entry(1)._songData, scene.user->_songsData[1]);
    // The scene passes its first song as the tutorial song, and the default entry is the one built
    // for it.
    EXPECT_EQ(scene.menu.controller->GetDefaultSongUI(), &scene.Entry(0));

    struct Expect {
        std::size_t entry;
        bool play, pay, ad;
    };
    // Each entry shows exactly one of the three controls; checking the other two as well catches a
    // control left on from another state.
    for (const Expect& e : {Expect{0, true, false, false}, Expect{1, false, true, false},
                            Expect{2, false, false, true}}) {
        SCOPED_TRACE(e.entry);
        EXPECT_EQ(scene.Shows(e.entry, "_play"), e.play);
        EXPECT_EQ(scene.Shows(e.entry, "_payToPlay"), e.pay);
        EXPECT_EQ(scene.Shows(e.entry, "_addToPlay"), e.ad);
    }
    EXPECT_EQ(scene.Entry(1)._buttonController->_priceText->GetText(), "150");
}

TEST(SongChoser, BuyingTakesThePriceOnlyWhenTheWalletCoversAllOfIt) {
    struct Case {
        std::int32_t gems;
        std::int32_t price;
        bool bought;
        std::int32_t gemsAfter;
    };
    // One gem short is refused, the exact price leaves 0, and 1000 - 150 leaves 850. A price of -5
    // must be refused too, or buying would raise the wallet from 10 to 15.
    for (const Case& c : {Case{149, 150, false, 149}, Case{150, 150, true, 0},
                          Case{1000, 150, true, 850}, Case{10, -5, false, 10}}) {
        SCOPED_TRACE(testing::Message() << c.gems << " gems, price " << c.price);
        MenuScene scene({{"First Sprout"}, {"Sunny Rows", false, true, c.price}}, c.gems);
        scene.Control(1, "_payToPlay")->Click();
        EXPECT_EQ(scene.user->_songsData[1]->_avaiable, c.bought);
        EXPECT_EQ(scene.wallet._numGems.Value(), c.gemsAfter);
        EXPECT_EQ(scene.Shows(1, "_play"), c.bought);
        EXPECT_EQ(scene.Shows(1, "_payToPlay"), !c.bought);
        // BuySong is called directly because the pay button is hidden after a purchase. In the
        // third case a second charge would leave 700 instead of 850.
        scene.Entry(1).BuySong();  // a second press: a song is paid for once
        EXPECT_EQ(scene.wallet._numGems.Value(), c.gemsAfter);
    }
}

TEST(SongChoser, AnAdUnlockMakesTheSongAvailableAndADismissedAdChangesNothing) {
    for (const bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "dismissed");
        MenuScene scene(kCatalogue);
        // The ad has to be loaded before the click; without this step the press shows nothing, as
        // the test after this one checks.
        scene.sdk.DeliverLoaded(FullscreenFormat::Rewarded);
        scene.Control(2, "_addToPlay")->Click();
        ASSERT_EQ(scene.sdk.Count("Show Rewarded"), 1);
        // Both rounds end with the ad hidden, and only one gets a reward before that. The unlock
        // must therefore hang on the reward and not on the ad closing.
        scene.InFrame([&] {
            if (rewarded) {
                scene.sdk.DeliverReward(FullscreenFormat::Rewarded);
            }
            scene.sdk.DeliverHidden(FullscreenFormat::Rewarded);
        });
        EXPECT_EQ(scene.user->_songsData[2]->_avaiable, rewarded);
        EXPECT_EQ(scene.Shows(2, "_play"), rewarded);
        EXPECT_EQ(scene.Shows(2, "_addToPlay"), !rewarded);
    }
}

TEST(SongChoser, AnAdThatIsNotReadyLeavesTheEntryAsItWas) {
    MenuScene scene(kCatalogue);
    scene.Control(2, "_addToPlay")->Click();
    // Gives anything the press might have queued a frame to take effect before the entry is
    // checked.
    scene.runtime.Tick(MenuScene::kFrameSeconds);
    EXPECT_FALSE(scene.user->_songsData[2]->_avaiable);
    EXPECT_TRUE(scene.Shows(2, "_addToPlay"));
}

TEST(MainMenu, PlayingASongStartsItsLevelInTheSameStepAtTheDifficultyOfIdOne) {
    MenuScene scene(kCatalogue);
    // Raw pointers are kept so the checks can compare identity: the signal must carry the scene's
    // own song and the player's own record, since whoever receives it may write to that record.
    std::vector<std::tuple<const gameplay::Difficult*, const gameplay::Song*, data::SongData*>>
        starts;
    auto started = scene.menu.controller->OnStartLevelButtonPressed.Connect(
        [&](const gameplay::Difficult* d, const gameplay::Song* s, data::SongData* r) {
            starts.emplace_back(d, s, r);
        });
    // No frame runs between the click and the checks, so the start has to happen inside the click
    // itself.
    scene.Control(0, "_play")->Click();
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_NE(std::get<0>(starts[0]), nullptr);
    EXPECT_EQ(std::get<0>(starts[0])->_id, 1);
    EXPECT_EQ(std::get<0>(starts[0])->_name, "Normal");
    EXPECT_EQ(std::get<1>(starts[0]), scene.songs[0].get());
    EXPECT_EQ(std::get<2>(starts[0]), scene.user->_songsData[0].get());
    EXPECT_EQ(scene.user->_songsData[0]->_timesPlayed, 1.0f);
    // The chooser shows the song's highscores on its way.
    EXPECT_FALSE(scene.menu.songChooser->GetGameObject().ActiveSelf());

    // A hidden menu starts nothing, even when an entry is pressed from code.
    scene.menu.controller->Hide();
    scene.Control(0, "_play")->Click();
    EXPECT_EQ(starts.size(), 1u);
    // Showing the menu again has to undo the switch made by the play press: the song list is back
    // and the chooser is hidden.
    scene.menu.controller->Show();
    EXPECT_TRUE(scene.menu.songChooser->GetGameObject().ActiveSelf());
    EXPECT_FALSE(scene.menu.difficultChooser->GetGameObject().ActiveSelf());
}

TEST(MainMenu, TheSnapshotOfTheRecordsIsACopyInEntryOrder) {
    MenuScene scene(kCatalogue);
    const auto copies = scene.menu.controller->GetSongsData();
    ASSERT_EQ(copies.size(), 3u);
    // A different pointer with the same name means the record was copied, so changes to the
    // player's data don't reach a snapshot already taken.
    EXPECT_NE(copies[1], scene.user->_songsData[1]);
    EXPECT_EQ(copies[1]->_name, "Sunny Rows");
    EXPECT_EQ(scene.menu.controller->GetSongs().size(), 3u);
    ASSERT_NE(scene.menu.controller->GetDefaultDifficult(), nullptr);
    EXPECT_EQ(scene.menu.controller->GetDefaultDifficult()->_id, 1);
}

TEST(SongChoser, TheListIsAsTallAsItsRowsPlusTheExtraSize) {
    std::vector<MenuSong> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back({"Song " + std::to_string(i)});
    }
    MenuScene scene(ten);
    auto* grid = scene.menu.songChooser->GetComponent<engine::GridLayoutGroup>();
    // Both sizes are set after the menu is built, which is why SetSizeBySongs has to be called
    // again: ten rows of 200 plus 50 give 2050.
    grid->cellSize.y = 200.0f;
    scene.menu.songChooser->_extraSize = 50.0f;
    scene.menu.songChooser->SetSizeBySongs();
    EXPECT_FLOAT_EQ(scene.menu.songChooser->GetComponent<engine::RectTransform>()->Size().y,
                    2050.0f);
}

TEST(SongChoser, ASongWithoutARecordIsLeftOutWithAWarningAndTheRestStillPair) {
    // The capture must be in place before Initialize, where the songs are paired with their
    // records.
    engine::LogCapture log;
    // The menu is put together by hand here because MenuScene makes a record for every song and
    // couldn't leave one out.
    adtest::AdScene ads;
    gameplay::GemsController wallet(0);
    std::vector<std::shared_ptr<gameplay::Song>> songs;
    for (const char* name : {"One", "Two"}) {
        songs.push_back(std::make_shared<gameplay::Song>());
        songs.back()->_name = name;
    }
    data::UserData user({std::make_shared<data::SongData>(
                            "One", std::make_shared<data::Highscores>(), 0.0f, true, 0, true, 0)},
                        1, 0, data::LasSongPlayedData("", -1));
    auto menu = boot::prefabs::BuildMainMenu(ads.runtime, {});
    // "Two", the song without a record, is passed as the tutorial song, so the default entry must
    // come out null.
    menu.controller->Initialize(user, songs, wallet, songs[1], {});
    menu.controller->Show();
    ads.runtime.Tick(0.1f);
    EXPECT_TRUE(log.ContainsWarning(
        "Song \"Two\" has no record in the player data (song 2 of the list); its entry is left "
        "out"));
    ASSERT_EQ(menu.songChooser->GetSongsUI().size(), 2u);
    EXPECT_NE(menu.songChooser->GetSongsUI()[0], nullptr);
    // The slot stays as a null, so entry indices still match song indices and callers must check
    // before using one. GetSongsData leaves the gap out and returns one record.
    EXPECT_EQ(menu.songChooser->GetSongsUI()[1], nullptr);
    EXPECT_EQ(menu.controller->GetDefaultSongUI(), nullptr);
    EXPECT_EQ(menu.controller->GetSongsData().size(), 1u);
}

}  // namespace
