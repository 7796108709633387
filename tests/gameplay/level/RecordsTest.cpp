/*
 * Pins down the plain data records of a level: what their constructors keep, which values they
 * derive and how they turn into text. Each test builds its own objects and shares nothing with the
 * others, so no runtime or scene is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "gameplay/level/HitAreaInfo.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/level/OnsetInfo.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/RewardType.h"

using gameplay::HitAreaInfo;
using gameplay::HitInfo;
using gameplay::Onset;
using gameplay::OnsetInfo;
using gameplay::OnsetTrack;

TEST(HitAreaInfo, DefaultsToZeroAndStoresWhatItIsGiven) {
    HitAreaInfo none;
    EXPECT_EQ(none._center, engine::Vector3::Zero());
    EXPECT_EQ(none._size, engine::Vector3::Zero());
    HitAreaInfo band({1, 2, 3}, {4, 0.5f, 1});
    EXPECT_EQ(band._center, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(band._size, (engine::Vector3{4, 0.5f, 1}));
}

TEST(OnsetInfo, TimeLeftIsTimeToSoundMinusCurrentTime) {
    // The last argument is the onset's time to sound counted from the song's start, not the time
    // left: 5 - 4 leaves 1 second.
    OnsetInfo info(Onset{10.0f}, 4.0f, 10.0f, 5.0f);
    EXPECT_FLOAT_EQ(info._timeLeftToSound, 1.0f);
    EXPECT_FLOAT_EQ(info._songCurrentTime, 4.0f);
    EXPECT_FLOAT_EQ(info._timeStamp, 10.0f);

    // What the detector passes at pitch 2, onset at 10 s, audio at 8 s.
    const float pitch = 2.0f, position = 8.0f, ts = 10.0f;
    // Dividing by the pitch turns clip seconds into real ones: 10 / 2 - 8 / 2 = 1 second left.
    OnsetInfo fast(Onset{ts}, position / pitch, ts, ts / pitch);
    EXPECT_FLOAT_EQ(fast._songCurrentTime, 4.0f);
    EXPECT_FLOAT_EQ(fast._timeLeftToSound, 1.0f);
}

TEST(HitInfo, PrintsRewardAndQualityInShortestForm) {
    // A null note will do, since the text is made from the reward and the quality alone.
    EXPECT_EQ(HitInfo(nullptr, 0.0f, 0.0f).ToString(), "Reward: 0 / How good: 0");
    EXPECT_EQ(HitInfo(nullptr, 1.0f, 0.75f).ToString(), "Reward: 1 / How good: 0.75");
    EXPECT_EQ(HitInfo(nullptr, 3.0f, 0.1f).ToString(), "Reward: 3 / How good: 0.1");
}

TEST(HitInfo, NumbersAreWrittenAsPlainDecimalsExceptFarFromOne) {
    struct Case {
        float value;
        const char* text;
    };
    // The values lie on both sides of the switch to an exponent: 1234567 and 0.0001 stay plain,
    // 10000000 and 0.00001 do not.
    const Case cases[] = {
        {100000.0f, "100000"},  // the shortest form alone would be 1e+05
        {1234567.0f, "1234567"},     {0.0001f, "0.0001"}, {0.00015f, "0.00015"},
        {1.0f / 3.0f, "0.33333334"}, {-2.5f, "-2.5"},     {250.0f, "250"},
        {10000000.0f, "1E+07"},      {0.00001f, "1E-05"}, {0.000015f, "1.5E-05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitInfo(nullptr, c.value, 0.5f).ToString(),
                  std::string("Reward: ") + c.text + " / How good: 0.5");
    }
}

TEST(OnsetTrack, GivesTheOnsetsInsideTheClipInAscendingOrder) {
    OnsetTrack track({{3.0f}, {-0.5f}, {0.0f}, {1.5f}, {180.0f}, {180.5f}});
    // -0.5 and 180.5 fall outside the clip; the other four come back sorted although they were
    // given out of order.
    std::vector<Onset> inside = track.GetOnsets(180.0f);
    ASSERT_EQ(inside.size(), 4u);
    EXPECT_FLOAT_EQ(inside[0].timestamp, 0.0f);
    EXPECT_FLOAT_EQ(inside[1].timestamp, 1.5f);
    EXPECT_FLOAT_EQ(inside[2].timestamp, 3.0f);
    EXPECT_FLOAT_EQ(inside[3].timestamp, 180.0f);  // the clip's end is inside
    EXPECT_TRUE(OnsetTrack{}.GetOnsets(10.0f).empty());
}

TEST(RewardType, KeepsItsStoredValues) {
    EXPECT_EQ(static_cast<int>(gameplay::RewardType::GetMoreGems), 0);
    EXPECT_EQ(static_cast<int>(gameplay::RewardType::ContinuePlaying), 1);
    EXPECT_EQ(static_cast<int>(gameplay::RewardType::UnlockSong), 2);
}
