// The menu's small pieces, each on the menu as built: scores, stars, the name strip, the
// haptics control, the difficulty chooser, the last-played highlight and the keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/SongData.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/menu/DifficultChoser.h"
#include "ui/menu/DifficultUI.h"
#include "ui/menu/HapticsUI.h"
#include "ui/menu/MainMenuScoresUI.h"
#include "ui/menu/MenuTestScene.h"
#include "ui/menu/ScrollingSongName.h"
#include "ui/menu/SongListNavigation.h"
#include "ui/menu/StarLayout.h"
#include "ui/screens/SongStar.h"

namespace {

using menutest::MenuScene;
using menutest::MenuSong;
using platform::HapticType;

// The songs are named "Song 0", "Song 1" and so on, with the other fields at their defaults, so
// each is available, costs nothing and has no stars. Song 0 becomes the scene's tutorial song.
std::vector<MenuSong> Songs(int n) {
    std::vector<MenuSong> songs;
    for (int i = 0; i < n; ++i) {
        songs.push_back({"Song " + std::to_string(i)});
    }
    return songs;
}

// The scene starts with a last score of -1, which the panel shows as a single space so that it
// can't be mistaken for a real score of zero. The records are then edited in place, and the texts
// are checked after an explicit Show.
TEST(MainMenuScoresUI, ALastScoreOfMinusOneIsASpaceAndTheBestIsTheTopScoreAtIdOne) {
    MenuScene scene({{"A"}, {"B"}});
    ui::MainMenuScoresUI& scores = *scene.menu.scoresUI;
    EXPECT_EQ(scores._lastSongScoreText->GetText(), " ");
    EXPECT_EQ(scores._highestScoreText->GetText(), "0");

    *scene.user->_songsData[0]->_highscores = {500.0f, 12.5f, 900.0f};
    *scene.user->_songsData[1]->_highscores = {0.0f, 7.0f, 0.0f};
    // Zero is a score like any other and must print as "0"; only the starting -1 gave the blank.
    scene.user->_lastSongPlayed->_score = 0.0f;
    scores.Show(*scene.user);
    EXPECT_EQ(scores._lastSongScoreText->GetText(), "0");
    // The best is taken across songs but only from index 1 of each highscore list: the larger of
    // 12.5 and 7. The 500 and the 900 belong to other difficulties and must not win.
    EXPECT_EQ(scores._highestScoreText->GetText(), "12.5");
}

TEST(StarLayout, StarsLightByTheirPlaceAmongTheirSiblingsWhateverTheOrderFound) {
    MenuScene scene({{"A", true, true, 0, 0}});
    ui::StarLayout& layout = *scene.Entry(0)._starLayout;
    ASSERT_EQ(layout._stars.size(), 3u);
    // With the list reversed, its order disagrees with the order on screen. A layout that lit
    // stars by list index would now light the two rightmost siblings and fail below.
    std::reverse(layout._stars.begin(), layout._stars.end());
    layout.ShowStars(2);
    // Finds the star by its place under its parent, not by its place in _stars, and gives false
    // when no star of the layout sits there.
    auto lit = [&](int sibling) {
        for (ui::SongStar* star : layout._stars) {
            const auto& siblings = star->GetTransform().Parent()->Children();
            if (siblings[static_cast<std::size_t>(sibling)] == &star->GetTransform()) {
                return star->IsCompleted();
            }
        }
        return false;
    };
    EXPECT_TRUE(lit(0));
    EXPECT_TRUE(lit(1));
    EXPECT_FALSE(lit(2));
    // Going from two stars to one must also put out the second star, and the state has to be right
    // on return, before any frame runs.
    layout.UpdateStarsWithVFX(1);
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
}

TEST(ScrollingSongName, ANameOfThirteenUnitsStandsStillAndALongerOneSlidesForEver) {
    // The limit lies between 13 and 14 units: "Thirteen char" is 8 + 1 + 4 = 13 and stands still,
    // "Fourteen chars" is 8 + 1 + 5 = 14 and slides. The accented name has 12 units but 17 bytes
    // in UTF-8, so counting bytes would wrongly make it slide.
    struct Case {
        const char* name;
        bool slides;
    };
    // "Ünïcödé" letters are one UTF-16 unit each however many bytes they take.
    for (const Case& c : {Case{"Thirteen char", false}, Case{"Fourteen chars", true},
                          Case{"\u00dcn\u00efc\u00f6d\u00e9 s\u00f6ng", false}}) {
        SCOPED_TRACE(c.name);
        MenuScene scene({{c.name}});
        ui::ScrollingSongName& strip = *scene.Entry(0)._scrollingName;
        // The tween is looked up by its target, the strip's scroll rect, so a name that stands
        // still must leave no tween on it.
        EXPECT_EQ(scene.runtime.Tweens().IsTweening(strip._scrollRect), c.slides);
        if (!c.slides) {
            continue;
        }
        // A name far wider than its strip, to see it move.
        strip._pixelsPerCharacter = 1000.0f;
        // Starting again makes the strip use the new character width. The tick of zero seconds
        // that follows applies the tween's first value without moving time on.
        strip.StartScroll(c.name);
        scene.runtime.Tick(0.0f);
        EXPECT_NEAR(strip._scrollRect->HorizontalNormalizedPosition(), -1.0f, 1e-3f);
        // One pass runs from -1 to 1 in four seconds. At two seconds out-quad gives 1 - 0.5 * 0.5
        // = 0.75, and -1 + 2 * 0.75 = 0.5.
        scene.runtime.Tick(2.0f);
        // The tweens' default ease, out-quad: three quarters of the way at half time.
        EXPECT_NEAR(strip._scrollRect->HorizontalNormalizedPosition(), 0.5f, 0.02f);
        // This brings the pass to 3.99 s, just short of its end; the 0.02 s after it crosses four
        // seconds, and the position jumps back to near -1 instead of sliding back.
        scene.runtime.Tick(1.99f);
        EXPECT_GT(strip._scrollRect->HorizontalNormalizedPosition(), 0.9f);
        scene.runtime.Tick(0.02f);  // round again
        EXPECT_LT(strip._scrollRect->HorizontalNormalizedPosition(), -0.9f);
        strip.StopScroll();
        EXPECT_FALSE(scene.runtime.Tweens().IsTweening(strip._scrollRect));
    }
}

TEST(HapticsUI, TheControlStartsAsTheSwitchWasLeftAndFollowsItWithoutAHaptic) {
    MenuScene scene({{"A"}});
    ui::HapticsUI& control = *scene.menu.hapticsUI;
    // The wait is longer than the one second a press takes to reach the switch, so a change or
    // haptic set off by the start itself would have shown up by now.
    scene.runtime.Tick(1.5f);
    EXPECT_TRUE(control._enabled);  // the switch's own start
    EXPECT_FALSE(control._cross->GetGameObject().ActiveSelf());
    EXPECT_TRUE(scene.haptics.played.empty());
    // Off comes first because the scene starts with haptics on; each round then really changes the
    // switch before the control reads it again.
    for (const bool on : {false, true}) {
        scene.haptics.SetHapticsEnabled(on);  // as the last run left it
        control.BeginWithStartState();
        scene.runtime.Tick(1.5f);
        EXPECT_EQ(control._enabled, on);
        EXPECT_EQ(scene.haptics.HapticsEnabled(), on);
        EXPECT_EQ(control._cross->GetGameObject().ActiveSelf(), !on);
        EXPECT_TRUE(scene.haptics.played.empty());
    }
    // Switched elsewhere (the settings screen), the control follows at the next frame.
    scene.haptics.SetHapticsEnabled(false);
    // No method of the control is called here: it has to notice the change by itself within this
    // one short frame, and without playing anything.
    scene.runtime.Tick(0.02f);
    EXPECT_FALSE(control._enabled);
    EXPECT_TRUE(control._cross->GetGameObject().ActiveSelf());
    EXPECT_TRUE(scene.haptics.played.empty());
}

TEST(HapticsUI, OnePressTurnsHapticsOffASecondLaterAndTwoPressesLeaveThemOn) {
    MenuScene scene({{"A"}});
    ui::HapticsUI& control = *scene.menu.hapticsUI;
    scene.runtime.Tick(1.0f);
    ASSERT_TRUE(control._enabled);

    // Empties the record so that the comparison below sees the haptic of this press and nothing
    // from before it.
    scene.haptics.played.clear();
    control.ActiveDeactiveHaptics();
    EXPECT_TRUE(control._cross->GetGameObject().ActiveSelf());  // at once
    EXPECT_EQ(scene.haptics.played, (std::vector<HapticType>{HapticType::MediumImpact}));
    // The press changes the cross at once but the switch only after a second: at 0.9 s haptics are
    // still on, at 1.1 s they are off.
    scene.runtime.Tick(0.9f);
    EXPECT_TRUE(scene.haptics.HapticsEnabled());
    scene.runtime.Tick(0.2f);
    EXPECT_FALSE(scene.haptics.HapticsEnabled());

    control.ActiveDeactiveHaptics();  // on again
    scene.runtime.Tick(1.1f);
    ASSERT_TRUE(scene.haptics.HapticsEnabled());
    // Off is pressed at 0 s and on at 0.5 s. The loop then looks at 1.0, 1.5 and 2.0 s, which
    // covers the moment the first press would have been applied as well as the second's.
    control.ActiveDeactiveHaptics();
    scene.runtime.Tick(0.5f);
    control.ActiveDeactiveHaptics();
    for (int i = 0; i < 3; ++i) {
        scene.runtime.Tick(0.5f);
        EXPECT_TRUE(scene.haptics.HapticsEnabled());  // the pending off is never applied
    }
    EXPECT_FALSE(control._cross->GetGameObject().ActiveSelf());
}

TEST(HapticsUI, HidingTheMenuBeforeTheSecondIsUpStillAppliesTheLastPress) {
    MenuScene scene({{"A"}});
    scene.runtime.Tick(1.0f);
    scene.menu.hapticsUI->ActiveDeactiveHaptics();
    // No frame runs between the press and Hide, so the change can't have come from the delay
    // running out; hiding has to apply the pending state itself.
    scene.menu.controller->Hide();  // a song starts at once
    EXPECT_FALSE(scene.haptics.HapticsEnabled());
    scene.menu.controller->Show();
    EXPECT_TRUE(scene.menu.hapticsUI->_cross->GetGameObject().ActiveSelf());
}

TEST(DifficultChoser, ShowingSelectsIdOneOnceAfterTheEntriesShowTheSongsHighscores) {
    MenuScene scene({{"A"}});
    // The highscore list is indexed by difficulty id, so 0, 1234.5 and 77 belong to Easy, Normal
    // and Hard.
    data::SongData& record = *scene.user->_songsData[0];
    *record._highscores = {0.0f, 1234.5f, 77.0f};
    ui::DifficultChoser& chooser = *scene.menu.difficultChooser;
    std::vector<std::string> seen;
    // The callback copies the entries' texts at the moment of the signal. Were the signal sent
    // before the entries were filled, the old texts would land in the list. A second signal would
    // add four more lines and fail the comparison too.
    auto selected = chooser.OnDifficultSelected.Connect([&](const gameplay::Difficult* d) {
        for (ui::DifficultUI* entry : chooser._difficultsUI) {
            seen.push_back(entry->_nameText->GetText() + "=" + entry->_highscoreText->GetText());
        }
        seen.push_back("selected " + std::to_string(d->_id));
    });
    chooser.Show(record);
    EXPECT_EQ(seen, (std::vector<std::string>{"Easy=0", "Normal=1234.5", "Hard=77", "selected 1"}));

    // An entry pressed while the chooser is hidden reports nothing; shown, it does.
    chooser.Hide();
    seen.clear();
    chooser._difficultsUI[2]->DifficultChosen();
    EXPECT_TRUE(seen.empty());
    // The object is switched on directly because Show would report a selection of id one itself
    // and blur which call sent the signal.
    chooser.GetGameObject().SetActive(true);
    chooser._difficultsUI[2]->DifficultChosen();
    EXPECT_EQ(seen.back(), "selected 2");
}

TEST(DifficultChoser, TheFirstOfTwoEntriesWithOneIdWinsAndWithoutIdOneNothingStarts) {
    MenuScene scene({{"A"}});
    ui::DifficultChoser& chooser = *scene.menu.difficultChooser;
    // The ids are now 0, 1, 1, and the lookup must return the earlier of the two matches.
    chooser._difficultsUI[2]->_difficult._id = 1;
    EXPECT_EQ(chooser.GetDifficultByID(1), &chooser._difficultsUI[1]->_difficult);

    // The ids become 0, 0, 2, so nothing carries the id that starts a song. The press must then
    // end in a warning and a null default, not in a start with some other difficulty.
    chooser._difficultsUI[1]->_difficult._id = 0;
    chooser._difficultsUI[2]->_difficult._id = 2;
    engine::LogCapture log;
    int starts = 0;
    auto started =
        scene.menu.controller->OnStartLevelButtonPressed.Connect([&](auto&&...) { ++starts; });
    scene.Control(0, "_play")->Click();
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(scene.menu.controller->GetDefaultDifficult(), nullptr);
    EXPECT_TRUE(log.ContainsWarning(
        "DifficultChoser has no entry of difficulty id 1; add one so a song can start"));
}

TEST(LastSongPlayedController, TheSongJustPlayedReplaysItsStarsAndAfterASaveNothingDoes) {
    // The rounds differ only in the name stored as last played. Entry 1 has two stars in both, so
    // its first star is lit either way and only the replay tells them apart.
    for (const char* last : {"B", ""}) {
        SCOPED_TRACE(last);
        MenuScene scene({{"A", true, true, 0, 1}, {"B", true, true, 0, 2}});
        scene.user->_lastSongPlayed->_name = last;
        scene.menu.controller->Show();
        ui::SongStar* first = scene.Entry(1)._starLayout->_stars[0];
        // A short step lands inside the pop, while the fill is still larger than its resting scale
        // of 1.
        scene.runtime.Tick(0.05f);
        // The replay pops the star's fill from above its size.
        const float popping = first->_fill->GetTransform().LocalScale().x;
        if (*last != '\0') {
            EXPECT_GT(popping, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(popping, 1.0f);
        }
        EXPECT_TRUE(first->IsCompleted());
    }
}

TEST(SongListNavigation, KeysMoveTheSelectionInViewAndEnterPressesItsControl) {
    MenuScene scene(
        {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G"}, {"H"}, {"I", false, true, 100}, {"J"}},
        250);
    ui::SongListNavigation& keys = *scene.menu.navigation;
    EXPECT_EQ(keys.SelectedIndex(), 0u);  // the tutorial song
    engine::ScrollRect& list = *scene.menu.scrollRect;
    // Holds the key for one frame and lets it go in the next, so every call is a separate press
    // and not one long hold.
    auto press = [&](engine::Key key) {
        scene.runtime.GetInput().QueueKey(key, true);
        scene.runtime.Tick(1.0f / 60.0f);
        scene.runtime.GetInput().QueueKey(key, false);
        scene.runtime.Tick(1.0f / 60.0f);
    };
    for (int i = 0; i < 8; ++i) {
        press(engine::Key::Down);
    }
    EXPECT_EQ(keys.SelectedIndex(), 8u);
    // The entry must lie wholly inside the list's visible rectangle; half a pixel is allowed for
    // rounding in layout and scrolling.
    const engine::Rect view = list.GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect entry = scene.Entry(8).GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(entry.y, view.y - 0.5f);
    EXPECT_LE(entry.yMax(), view.yMax() + 0.5f);
    EXPECT_LT(list.VerticalNormalizedPosition(), 1.0f);  // scrolled to get there

    press(engine::Key::Return);  // I costs 100 of the 250 gems
    EXPECT_TRUE(scene.user->_songsData[8]->_avaiable);
    EXPECT_EQ(scene.wallet._numGems.Value(), 150);
    int starts = 0;
    // Connected only after the purchase, so the count covers the two Enter presses below.
    auto started =
        scene.menu.controller->OnStartLevelButtonPressed.Connect([&](auto&&...) { ++starts; });
    // Under a full-screen ad, Enter presses nothing of the menu.
    engine::GameObject& ad = scene.runtime.CreateObject("Fullscreen ad");
    // The canvas sorts at 50 and its image is 2000 units a side, more than the 540 by 960 screen,
    // so it covers every control of the menu.
    ad.AddComponent<engine::Canvas>().sortingOrder = 50;
    ad.AddComponent<engine::Image>();
    ad.GetComponent<engine::RectTransform>()->SetSizeDelta({2000.0f, 2000.0f});
    press(engine::Key::Return);
    EXPECT_EQ(starts, 0);
    ad.SetActive(false);
    press(engine::Key::Return);
    EXPECT_EQ(starts, 1);
    // Exactly one play is recorded, so the Enter pressed under the ad left no trace in the record
    // either.
    EXPECT_EQ(scene.user->_songsData[8]->_timesPlayed, 1.0f);
}

TEST(SongListNavigation, TheListOpensOnTheLastSongPlayed) {
    std::vector<MenuSong> songs = Songs(10);
    MenuScene scene(songs);
    // The constructor has already shown the menu with no last song, so it is hidden and shown
    // again for the new name to be read. Song 9 is the last entry, which needs the list scrolled.
    scene.user->_lastSongPlayed->_name = "Song 9";
    scene.menu.controller->Hide();
    scene.menu.controller->Show();
    scene.runtime.Tick(1.0f / 60.0f);
    EXPECT_EQ(scene.menu.navigation->SelectedIndex(), 9u);
    const engine::Rect view =
        scene.menu.scrollRect->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Rect entry = scene.Entry(9).GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(entry.y, view.y - 0.5f);
    EXPECT_LE(entry.yMax(), view.yMax() + 0.5f);
}

}  // namespace
