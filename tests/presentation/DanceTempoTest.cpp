/*
 * Checks that the beat length is read from the gaps between a song's onsets, and that the dancing
 * plant's animator is paced by it. Every() builds regular tracks, which one test feeds to the
 * static estimate and the other to a DanceTempo following an audio source in a running scene.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/level/OnsetTrack.h"
#include "presentation/PlantScene.h"
#include "presentation/plant/DanceTempo.h"

namespace {

using presentation::DanceTempo;

gameplay::OnsetTrack Every(float beatSeconds, int count, float offBeatEvery = 0.0f) {
    std::vector<gameplay::Onset> onsets;
    for (int i = 0; i < count; ++i) {
        onsets.push_back({beatSeconds * static_cast<float>(i), 0.1f, 1.0f});
        // With 0.55 and 0.5, the notes at 1.65 and 2.2 s get one at 1.925 between them; full gaps
        // still outnumber half ones, three to two.
        if (offBeatEvery > 0.0f && i % 4 == 3) {
            onsets.push_back({beatSeconds * (static_cast<float>(i) + offBeatEvery), 0.1f, 1.0f});
        }
    }
    return gameplay::OnsetTrack(std::move(onsets));
}

TEST(DanceTempo, TheBeatComesFromTheUsualGapFoldedIntoOneOctave) {
    struct Case {
        const char* song;
        gameplay::OnsetTrack onsets;
        float beat;
    };
    // Folding at work: a gap of 0.375 s is doubled to 0.75, and one of 2.4 s is halved twice to
    // 0.6.
    const std::vector<Case> cases = {
        {"120 a minute", Every(0.5f, 64), 0.5f},
        {"92 a minute", Every(60.0f / 92.0f, 64), 60.0f / 92.0f},
        {"160 a minute, felt in halves", Every(60.0f / 160.0f, 64), 2.0f * 60.0f / 160.0f},
        {"one note a bar at 100", Every(4.0f * 0.6f, 32), 0.6f},
        {"a few off-beats", Every(0.55f, 64, 0.5f), 0.55f},
        {"no onsets", gameplay::OnsetTrack{}, DanceTempo::kAuthoredBeatSeconds},
        {"one onset", Every(1.0f, 1), DanceTempo::kAuthoredBeatSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        EXPECT_NEAR(DanceTempo::EstimateBeatSeconds(c.onsets), c.beat, 1e-4f);
    }
}

TEST(DanceTempo, TheDancesFollowTheBeatAndThePitchOfEachLoop) {
    plant_test::PlantScene scene;
    scene.Start();
    engine::GameObject& songObject = scene.runtime.CreateObject("Song");
    auto& source = songObject.AddComponent<engine::AudioSource>();
    source.SetClip(std::make_shared<engine::AudioClip>("song", 30.0f));
    auto& tempo = *scene.Dance().GetComponent<DanceTempo>();
    const gameplay::OnsetTrack slow = Every(60.0f / 96.0f, 64);
    tempo.Follow(slow, source);
    // The pitch changes after Follow, so it must be picked up while following: 0.5 / 0.625 * 1.2
    // gives a speed of 0.96.
    source.SetPitch(1.2f);
    scene.Frame();
    EXPECT_NEAR(scene.Dance()._animator->speed, 0.5f / (60.0f / 96.0f) * 1.2f, 1e-4f);
    tempo.Forget();
    EXPECT_EQ(scene.Dance()._animator->speed, 1.0f);
}

}  // namespace
