// The heart of the game's timing: every note's centre reaches the perfect-hit height exactly when
// its onset sounds on the audio clock, at any frame rate and frame jitter, at every loop while the
// pitch rises, and without touching the heap once the level plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "AllocationCounter.h"
#include "NotesLevel.h"
#include "engine/core/Random.h"

namespace {

using gameplay::OnsetInfo;
using gameplay::SongNote;

constexpr float kClipSeconds = 8.0f;

std::vector<float> Onsets() {
    std::vector<float> times;
    for (float t = 1.5f; t <= 7.5f; t += 0.5f) {
        times.push_back(t);
    }
    times.push_back(7.95f);  // sounds in the last frame or two before the wrap
    return times;
}

struct Flight {
    SongNote* note;
    float timestamp;  // clip seconds
    float speed;
    double lastAudio;  // clip seconds, unwrapped across the one loop a frame may cross
    float lastY;
    int loop;
    int launchFrame;
    bool arrived = false;
    double errorSeconds = 0.0;
};

struct Playthrough {
    int reported = 0;
    std::vector<Flight> flights;
    int loops = 0;
    float finalPitch = 0.0f;
    std::uint64_t allocationsAfterWarmUp = 0;
};

// Plays `loops` loops at fps frames per second, each frame 1/fps +- jitterMs, and follows every
// note from its launch to the frame in which its onset sounds.
Playthrough Play(float fps, float jitterMs, float speed, int loops) {
    notes_test::NotesLevel level;
    // The rails' log lines are kept by the level's capture; here they are dropped, as in play.
    engine::NullLogSink quiet;
    engine::LogSink* capture = engine::Log::SetSink(&quiet);
    Playthrough run;
    const OnsetInfo* reported = nullptr;
    int frame = 0;
    // Subscribed before the spawner, so the report is at hand when its note is launched.
    engine::ScopedConnection onReport =
        level.detector->OnNoteDetected.Connect([&](const OnsetInfo& info) {
            ++run.reported;
            reported = &info;
        });
    gameplay::PlayableSong& song = level.SetUp(kClipSeconds, Onsets(), speed);
    engine::ScopedConnection onSpawn = level.spawner->OnNoteSpawned.Connect([&](SongNote& note) {
        run.flights.push_back(Flight{&note, reported->_timeStamp, -note._rb->velocity.y,
                                     song._source->Time(), note.GetTransform().Position().y,
                                     song._loopCount, frame});
    });
    run.flights.reserve(256);
    song.StartGame();

    engine::Random jitter(7);
    const float hitY = level.hitArea->GetPerfectHitPos().y;
    std::optional<bench::AllocationScope> allocations;
    while (song._loopCount < loops) {
        const float dt = 1.0f / fps + jitter.Range(-jitterMs, jitterMs) * 0.001f;
        const int loopBefore = song._loopCount;
        ++frame;
        level.runtime.Tick(dt);
        if (frame == static_cast<int>(2.0f * fps)) {
            allocations.emplace();
        }
        const double audio =
            song._source->Time() +
            (song._loopCount != loopBefore ? static_cast<double>(kClipSeconds) : 0.0);
        for (Flight& f : run.flights) {
            if (f.arrived || f.launchFrame == frame) {
                continue;
            }
            const float y = f.note->GetTransform().Position().y;
            if (audio >= f.timestamp) {
                const double part = (f.timestamp - f.lastAudio) / (audio - f.lastAudio);
                const double yAtOnset = f.lastY + part * (y - f.lastY);
                f.errorSeconds = std::abs(yAtOnset - hitY) / f.speed;
                f.arrived = true;
            }
            f.lastAudio = song._loopCount != loopBefore ? audio - kClipSeconds : audio;
            f.lastY = y;
        }
    }
    if (allocations) {
        run.allocationsAfterWarmUp = allocations->Count();
    }
    engine::Log::SetSink(capture);
    run.loops = song._loopCount;
    run.finalPitch = song._source->Pitch();
    return run;
}

struct Case {
    float fps, jitterMs, speed;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.fps << " fps, jitter " << c.jitterMs << " ms, speed " << c.speed;
}

class NoteArrivalTest : public ::testing::TestWithParam<Case> {};

TEST_P(NoteArrivalTest, EveryNoteMeetsTheBandOnItsOnsetAtEveryLoop) {
    const Case c = GetParam();
    const Playthrough run = Play(c.fps, c.jitterMs, c.speed, 3);
    const auto perLoop = static_cast<int>(Onsets().size());
    EXPECT_EQ(run.reported, static_cast<int>(run.flights.size()));
    for (int loop = 0; loop < 3; ++loop) {
        EXPECT_EQ(std::count_if(run.flights.begin(), run.flights.end(),
                                [loop](const Flight& f) { return f.loop == loop; }),
                  perLoop)
            << "loop " << loop;
    }
    double worst = 0.0;
    for (const Flight& f : run.flights) {
        if (f.loop == 3) {
            continue;  // launched in the frame of the last wrap, for the next loop
        }
        EXPECT_TRUE(f.arrived) << "onset " << f.timestamp;
        worst = std::max(worst, f.errorSeconds);
    }
    EXPECT_LT(worst, 0.0005) << "worst arrival error in seconds";
    EXPECT_FLOAT_EQ(run.finalPitch, std::min(2.0f, c.speed + 0.3f));
    EXPECT_EQ(run.allocationsAfterWarmUp, 0u);
}

INSTANTIATE_TEST_SUITE_P(FrameRatesAndSpeeds, NoteArrivalTest,
                         ::testing::Values(Case{60, 4, 1.0f}, Case{30, 4, 1.0f}, Case{144, 2, 1.0f},
                                           Case{60, 4, 0.8f}, Case{60, 4, 1.5f},
                                           Case{45, 8, 1.0f}));

}  // namespace
