/*
 * Clicks the real menu's preview buttons and ticks its runtime by hand to check that the one
 * shared audio source and the icons of the song entries stay in step. The fixture fills three
 * songs with clips of known length, so the start of each excerpt, a quarter of the way into the
 * clip, can be worked out. The tests then end an excerpt in different ways: by its own end, by
 * another entry, by hiding the list and by choosing a song. After each, sound and icon must both
 * have stopped. The last test adds a song to a list that already exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/menu/MenuTestScene.h"
#include "ui/menu/SongPreviewController.h"
#include "ui/menu/SongPreviewIcon.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The menu of three songs with clips of 200, 120 and 80 s.
struct PreviewMenu : menutest::MenuScene {
    // The base is constructed from the song names and the clips are assigned afterwards, so a
    // preview has to read its song's clip later than that.
    PreviewMenu() : MenuScene({{"Sunny Rows"}, {"Rain Dance"}, {"Night Bloom"}}) {
        const float lengths[] = {200.0f, 120.0f, 80.0f};
        for (std::size_t i = 0; i < songs.size(); ++i) {
            songs[i]->_clip = std::make_shared<engine::AudioClip>(songs[i]->_name, lengths[i]);
        }
        source = menu.preview->_source;
    }
    void Preview(std::size_t i) { Control(i, "PlayPreview")->Click(); }
    ui::SongPreviewIcon& Icon(std::size_t i) const { return *Entry(i)._previewIcon; }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) {
            runtime.Tick(kFrame);
        }
    }
    engine::AudioSource* source = nullptr;
};

TEST(SongListPreview, AnEntrysPreviewSpinsItsIconUntilTheExcerptEndsOrAnotherEntryTakesOver) {
    PreviewMenu scene;
    ASSERT_NE(scene.source, nullptr);
    scene.Preview(0);
    EXPECT_TRUE(scene.Icon(0).IsActive());
    EXPECT_EQ(scene.source->Clip(), scene.songs[0]->_clip);
    // The excerpt starts a quarter into the clip: 200 / 4 = 50 s.
    EXPECT_FLOAT_EQ(scene.source->Time(), 50.0f);
    scene.Frames(30);
    EXPECT_NE(scene.Icon(0).GetTransform().EulerAngles().z, 0.0f);

    // The same entry again: from the excerpt's start, still spinning.
    scene.Preview(0);
    EXPECT_TRUE(scene.Icon(0).IsActive());
    EXPECT_FLOAT_EQ(scene.source->Time(), 50.0f);

    scene.Preview(1);
    EXPECT_FALSE(scene.Icon(0).IsActive());
    EXPECT_EQ(scene.Icon(0).GetTransform().EulerAngles().z, 0.0f);
    EXPECT_TRUE(scene.Icon(1).IsActive());
    EXPECT_EQ(scene.source->Clip(), scene.songs[1]->_clip);
    EXPECT_FLOAT_EQ(scene.source->Time(), 30.0f);

    // 250 frames at 1/60 s are about 4.17 s, a little more than the excerpt.
    scene.Frames(250);  // past the four seconds
    EXPECT_FALSE(scene.Icon(1).IsActive());
    EXPECT_FALSE(scene.source->IsPlaying());
}

TEST(SongListPreview, HidingTheListEndsTheExcerptAndItsIcon) {
    PreviewMenu scene;
    scene.Preview(1);
    // Ten frames are about 0.17 s, far short of the excerpt's end, so the silence checked below
    // can only come from hiding the list.
    scene.Frames(10);
    scene.menu.songChooser->Hide();
    scene.Frames(1);
    scene.menu.songChooser->Show(*scene.user);
    scene.Frames(1);
    EXPECT_FALSE(scene.source->IsPlaying());
    EXPECT_FALSE(scene.Icon(1).IsActive());
    scene.Preview(1);  // and it plays again
    EXPECT_TRUE(scene.source->IsPlaying());
    EXPECT_TRUE(scene.Icon(1).IsActive());
}

TEST(SongListPreview, ChoosingASongStopsTheAudioAndTheIconBeforeTheLevelIsAskedFor) {
    PreviewMenu scene;
    scene.Preview(2);
    scene.Frames(20);
    // Both flags start as true, so the checks for false also fail if the handler never runs.
    bool playingAtStart = true;
    bool spinningAtStart = true;
    int starts = 0;
    auto started =
        scene.menu.songChooser->OnSongSelected.Connect([&](const gameplay::Song*, data::SongData*) {
            ++starts;
            playingAtStart = scene.source->IsPlaying();
            spinningAtStart = scene.Icon(2).IsActive();
        });
    scene.Control(2, "_play")->Click();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(playingAtStart);
    EXPECT_FALSE(spinningAtStart);
}

TEST(SongListPreview, ASongAddedAfterTheListWasBuiltGetsAnEntryAtTheEnd) {
    PreviewMenu scene;
    auto* content = scene.menu.songChooser->GetComponent<engine::RectTransform>();
    const float before = content->SizeDelta().y;
    auto song = std::make_shared<gameplay::Song>();
    song->_name = "Dropped Tune";
    song->_clip = std::make_shared<engine::AudioClip>("Dropped Tune", 60.0f);
    auto record = std::make_shared<data::SongData>(
        "Dropped Tune", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0);
    // The same record goes into the user's data and into the list, so both share one object.
    scene.user->_songsData.push_back(record);
    scene.menu.songChooser->AddSong(song, record);
    scene.Frames(1);

    // An assertion rather than an expectation, because the lines below use index 3.
    ASSERT_EQ(scene.menu.songChooser->GetSongsUI().size(), 4u);
    EXPECT_EQ(scene.Entry(3).GetGameObject().Name(), "Dropped Tune");
    EXPECT_TRUE(scene.Shows(3, "_play"));
    EXPECT_GT(content->SizeDelta().y, before);
    scene.Preview(3);
    EXPECT_FLOAT_EQ(scene.source->Time(), 15.0f);
}

}  // namespace
