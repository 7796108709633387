/*
 * Plays one level frame by frame and gathers timing, scoring, allocation and CPU figures from it.
 * RunSimulation builds the scene, screen and flow, starts the level, attaches a bot and ticks the
 * runtime until the time is up, the level is lost or a stop is requested. Signal handlers count
 * events as they happen and record each launched note as a Flight, which is later turned into an
 * arrival error against the audio clock. Summarize reduces the samples at the end, before the flow
 * and then the runtime are taken down.
 */
#include "Simulation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>

#include "AllocationCounter.h"
#include "boot/AnimatorControllerLoader.h"
#include "boot/GameplaySceneBuilder.h"
#include "boot/LevelScreenFlow.h"
#include "boot/PlayfieldLayout.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "cli/StopSignal.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/gems/GemsSpawner.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "platform/PosixFileSystem.h"
#include "presentation/plant/PlantController.h"
#include "ui/screens/HitErrorBarUI.h"

namespace sim {

namespace {

// Frames that begin before this game time are left out of the steady allocation figures; their CPU
// times are kept.
constexpr double kWarmUpSeconds = 2.0;
// Keeps the step positive when the jitter exceeds the frame length: at 60 fps with 20 ms of
// jitter, a draw of -20 gives 16.7 - 20 = -3.3 ms, which is raised to 0.1 ms.
constexpr float kMinFrameSeconds = 1e-4f;

// The audio clock unwrapped across loops, in clip seconds.
class AudioClock {
public:
    AudioClock(const engine::AudioSource& source, float lengthSeconds)
        : _source(source), _length(lengthSeconds) {}

    // A drop of more than half a clip since the last call counts as a loop; a smaller step back
    // does not. With a 10 s clip, 9.9 followed by 0.1 gives 1 * 10 + 0.1 = 10.1. Call it often
    // enough to see each drop, since a whole loop between two calls would go uncounted.
    double Now() {
        const double raw = _source.Time();
        if (raw < _lastRaw - 0.5 * _length) {
            ++_wraps;
        }
        _lastRaw = raw;
        return _wraps * static_cast<double>(_length) + raw;
    }

private:
    const engine::AudioSource& _source;
    float _length;
    double _lastRaw = 0.0;
    std::int64_t _wraps = 0;
};

// One note launched for an onset, followed until its onset sounds.
struct Flight {
    // Not owned. The flight has to be dropped no later than the report that the note was
    // destroyed.
    gameplay::SongNote* note = nullptr;
    double onsetAudio = 0.0;  // unwrapped clip seconds
    // Clock and height at launch or at the end of the latest frame: the start of the segment on
    // which the onset is interpolated.
    double prevAudio = 0.0;
    float prevY = 0.0f;
    float speed = 0.0f;  // world units per real second
};

// Works on its own copy, which it sorts in place; callers move their samples in. An empty list
// gives all zeros, and the median stays 0 unless asked for.
Distribution Summarize(std::vector<double> values, bool wantMedian) {
    Distribution d;
    if (values.empty()) {
        return d;
    }
    std::sort(values.begin(), values.end());
    double sum = 0.0;
    for (double v : values) {
        sum += v;
    }
    d.mean = sum / static_cast<double>(values.size());
    d.max = values.back();
    // Nearest rank, with no averaging: the ceil(q * n)-th smallest value, made zero-based. For 150
    // values 0.99 gives 148.5, so rank 149 and index 148; for 10 values 0.5 gives index 4.
    auto rank = [&](double q) {
        const auto index =
            static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
        return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
    };
    d.p99 = rank(0.99);
    if (wantMedian) {
        d.median = rank(0.5);
    }
    return d;
}

}  // namespace

SimResult RunSimulation(const SimOptions& options) {
    engine::NullLogSink quiet;
    // The quiet sink lives on this stack frame, so the previous one has to be put back before
    // returning.
    engine::LogSink* previousSink = engine::Log::SetSink(&quiet);

    SimResult result;
    result.onsets = static_cast<std::int64_t>(options.onsets.size());

    auto runtime = std::make_unique<engine::Runtime>();
    // Seed and screen size are set before the scene is built, so building it already runs with
    // both.
    runtime->GetRandom().Seed(options.seed);
    runtime->GetScreen().SetSize(options.screenWidth, options.screenHeight);
    // The plant dances with its shipped clips, so its frames are counted as the game plays them.
    platform::PosixFileSystem files;
    const boot::AnimatorControllers animators =
        boot::AnimatorControllerLoader(files).LoadContent({});
    boot::GameplaySceneSettings settings;
    settings.animatorControllers = &animators;
    boot::GameplayScene scene = boot::BuildGameplayScene(*runtime, settings);
    scene.hitArea->_judgeAtTapTime = options.judgeAtTapTime;
    gameplay::GameManager& gameManager = *scene.gameManager;
    gameManager.InitialSetUp();
    // The whole gameplay screen is live, as in play: its costs are part of every frame.
    boot::prefabs::GameplayScreen screen =
        boot::prefabs::BuildGameplayScreen(*runtime, scene, settings);
    screen.hitErrorBar->SetShown(options.hitErrorBar);
    // Made and dropped inside the runtime's life: it lets go of the screen's events.
    auto flowOwner = std::make_unique<boot::LevelScreenFlow>(gameManager, screen, nullptr);
    boot::LevelScreenFlow& flow = *flowOwner;

    gameplay::Song song;
    song._name = "sprout-sim";
    song._clip = std::make_shared<engine::AudioClip>("sprout-sim", options.lengthSeconds);
    song._rythmData = std::make_shared<const gameplay::OnsetTrack>(options.onsets);
    gameplay::Difficult difficult{"sim", 1, options.speed};
    data::SongData record(song._name, std::make_shared<data::Highscores>(), 0.0f, true, 0, false,
                          0);
    gameplay::GemsController wallet(0);
    // Set up in the screen coordinator's order and started at once: no countdown.
    flow.StartLevel(song, record, difficult, wallet);
    boot::AttachLevelFeedback(scene, song);
    gameplay::GameplayControllers& controllers = *gameManager.GetGameplayControllers();

    // The bot gets a seed derived from the run's but different from it, so the same options give
    // it the same seed again.
    boot::LevelBot bot(*runtime, scene, options.bot, options.botSigmaMs / 1000.0f,
                       options.seed ^ 0xB07u);
    bot.Attach();

    gameplay::PlayableSong& playable = *controllers._playableSong;
    AudioClock audio(*playable._source, options.lengthSeconds);
    gameplay::NotesSpawner& spawner = *scene.notesController->GetNotesSpawner();
    gameplay::NotesDetector& detector = *scene.notesController->_notesDetector;
    gameplay::HitArea& hitArea = *scene.hitArea;

    // Every buffer the measurement writes during play is sized up front, so the figures
    // count the game's allocations only.
    const double maxLoops = options.seconds * 2.0 / std::max(options.lengthSeconds, 0.01f) + 2.0;
    std::vector<double> arrivalErrors;
    // For 100 onsets, a 60 s clip and 60 s of play, maxLoops is 60 * 2 / 60 + 2 = 4, which
    // reserves 100 * 4 + 16 = 416 slots.
    arrivalErrors.reserve(
        static_cast<std::size_t>(static_cast<double>(options.onsets.size()) * maxLoops + 16.0));
    std::vector<double> arrivalErrorsAfterMove;
    arrivalErrorsAfterMove.reserve(arrivalErrors.capacity());
    // Per-frame figures are appended after each frame's count is taken, so they may grow.
    const auto expectedFrames = static_cast<std::size_t>(
        std::min(options.seconds * options.fps * 1.1 + 16.0, double{1 << 20}));
    std::vector<double> tapErrors;
    tapErrors.reserve(arrivalErrors.capacity());
    std::vector<double> allocsPerFrame;
    allocsPerFrame.reserve(expectedFrames);
    std::vector<double> frameCpuUs;
    frameCpuUs.reserve(expectedFrames);
    // The live flights fill the first flightCount slots, in no set order. The fixed size means
    // that following a note allocates nothing; while the array is full, further notes go
    // unmeasured.
    std::array<Flight, 256> flights{};
    std::size_t flightCount = 0;
    // Carries a note from OnNoteSpawned to the onset report that follows. The report takes it and
    // leaves null, so an onset without a note cannot pick up an earlier one.
    gameplay::SongNote* lastSpawned = nullptr;

    // Turns one flight into an arrival error and removes it. When the onset lies between the last
    // two readings, the height at that moment is interpolated: readings at 4.99 and 5.01 with the
    // onset at 5.00 give t = 0.5, halfway between the two heights.
    auto finish = [&](std::size_t index, double nowAudio, float nowY) {
        const Flight& f = flights[index];
        double y = 0.0;
        if (nowAudio >= f.onsetAudio && nowAudio > f.prevAudio) {
            const double t = (f.onsetAudio - f.prevAudio) / (nowAudio - f.prevAudio);
            y = f.prevY + t * (static_cast<double>(nowY) - f.prevY);
        } else {
            // Taken off before its onset (tapped a little early, or cleared): it moved in a
            // straight line, so follow that line to the onset at the present pitch.
            const double pitch = std::max(playable._source->Pitch(), 0.01f);
            // Dividing clip seconds by the pitch gives real seconds, the unit speed is in. With
            // 0.2 clip seconds left, pitch 2 and speed 5, the note would be 5 * 0.2 / 2 = 0.5
            // units lower at its onset.
            y = nowY - f.speed * (f.onsetAudio - nowAudio) / pitch;
        }
        // Against the band as it stands: a move aims the notes in flight at its new line.
        const double errorMs = std::fabs(y - hitArea.GetPerfectHitPos().y) / f.speed * 1000.0;
        arrivalErrors.push_back(errorMs);
        // Decided when the flight ends: it counts here if a band move has finished by then.
        if (flow.BandMoves() > 0) {
            arrivalErrorsAfterMove.push_back(errorMs);
        }
        // The last live flight fills the gap, so nothing is shifted. The slot may now hold another
        // flight: f must not be read after this, and a loop over the flights has to look at the
        // same index again.
        flights[index] = flights[--flightCount];
    };

    // Connected after the spawner subscribed (the run never continues a lost level, which would
    // subscribe it again), so in each report the spawner has launched its note, if any, first.
    engine::ScopedConnection onSpawned =
        spawner.OnNoteSpawned.Connect([&](gameplay::SongNote& note) {
            ++result.notesSpawned;
            lastSpawned = &note;
        });
    // Catches notes that go before the frame loop has finished them, and drops the pointer while
    // the note can still be read. A flight already finished is no longer in the array, so it is
    // not measured twice.
    engine::ScopedConnection onDestroyed =
        spawner.OnNoteDestroyed.Connect([&](gameplay::SongNote& note) {
            for (std::size_t i = 0; i < flightCount; ++i) {
                if (flights[i].note == &note) {
                    finish(i, audio.Now(), note.GetTransform().Position().y);
                    return;
                }
            }
        });
    engine::ScopedConnection onDetected =
        detector.OnNoteDetected.Connect([&](const gameplay::OnsetInfo& info) {
            ++result.onsetsReported;
            gameplay::SongNote* note = std::exchange(lastSpawned, nullptr);
            if (note == nullptr || note->_rb == nullptr || flightCount == flights.size()) {
                return;  // no free rail or copy: the onset got no note
            }
            const double now = audio.Now();
            // The time left until the onset, added to the unwrapped clock. In the second pass of a
            // 60 s clip, an onset at 12 reported at clip time 10 has now = 70 and onsetAudio = 72.
            const double lead = static_cast<double>(info._timeStamp) - playable._source->Time();
            flights[flightCount++] = {note, now + lead, now, note->GetTransform().Position().y,
                                      std::fabs(note->_rb->velocity.y)};
        });
    engine::ScopedConnection onHit = hitArea.OnNoteHit.Connect([&](const gameplay::HitInfo& info) {
        ++result.hits;
        const float speed =
            info.note->_rb != nullptr ? std::fabs(info.note->_rb->velocity.y) : 0.0f;
        // A note without speed would divide by zero. The capacity test keeps push_back from
        // allocating inside a frame whose allocations are being counted. An offset of 0.1 units at
        // speed 5 is 20 ms.
        if (speed > 0.0f && hitArea._scoreCalculator && tapErrors.size() < tapErrors.capacity()) {
            const float off = hitArea.LastJudgedY() - hitArea._scoreCalculator->_center.y;
            tapErrors.push_back(std::fabs(off) / speed * 1000.0);
        }
    });
    engine::ScopedConnection onFailed =
        hitArea.OnNoteFailedHit.Connect([&](gameplay::SongNote&) { ++result.failedHits; });
    engine::ScopedConnection onMissed =
        hitArea.OnNoteMissed.Connect([&](gameplay::SongNote&) { ++result.misses; });
    engine::ScopedConnection onGem =
        scene.gemsSpawner->OnGemHit.Connect([&](gameplay::Gem&) { ++result.gemsHit; });
    engine::ScopedConnection onGrown =
        scene.plantController->AnimationController().OnGrowFinished.Connect(
            [&] { result.plantGrownAtSeconds = runtime->GetTime().TimeSinceStartPrecise(); });
    // Setting the time also ends the frame loop, whose condition tests it.
    engine::ScopedConnection onLost = gameManager.OnLevelLost.Connect(
        [&] { result.lostAtSeconds = runtime->GetTime().TimeSinceStartPrecise(); });

    // Whether each pooled gem was active at the last look, so that a gem counts once when it turns
    // active and not again in every frame it stays so.
    std::array<bool, 16> gemShown{};
    // Jitter has a generator of its own, so random draws made by the game or the bot do not change
    // the frame lengths.
    engine::Random frameRandom(options.seed * 2654435761u + 17u);
    const float frameSeconds = 1.0f / options.fps;
    std::size_t nextResize = 0;

    while (runtime->GetTime().TimeSinceStartPrecise() < options.seconds && !result.lostAtSeconds &&
           !cli::StopRequested()) {
        float dt = frameSeconds;
        if (options.jitterMs > 0.0f) {
            dt += frameRandom.Range(-options.jitterMs, options.jitterMs) / 1000.0f;
        }
        dt = std::max(dt, kMinFrameSeconds);
        const bool measured = runtime->GetTime().TimeSinceStartPrecise() >= kWarmUpSeconds;

        // The count covers the resize, the bot, the tick and the flight bookkeeping. The per-frame
        // vectors are appended after the difference is taken, so their growth stays out of it.
        const std::uint64_t allocsBefore = bench::AllocationCounter::Total();
        const bool resized =
            nextResize < options.resizes.size() &&
            runtime->GetTime().TimeSinceStartPrecise() >= options.resizes[nextResize].atSeconds;
        if (resized) {
            // One resize at most per frame: two due at the same moment take effect in consecutive
            // frames. The index only moves forward, so the list must be in time order.
            const ScreenResize& r = options.resizes[nextResize++];
            runtime->GetScreen().SetSize(r.width, r.height);
        }
        bot.BeforeFrame(dt);
        // Only the tick is timed; the resize and the bot's preparation stay out of the CPU figure.
        const auto start = std::chrono::steady_clock::now();
        runtime->Tick(dt);
        const auto end = std::chrono::steady_clock::now();

        const double now = audio.Now();
        // The index advances only when a flight stays, because finish puts another flight into the
        // slot. A flight still short of its onset keeps this frame's reading as the start of its
        // next segment.
        for (std::size_t i = 0; i < flightCount;) {
            Flight& f = flights[i];
            const float y = f.note->GetTransform().Position().y;
            if (now >= f.onsetAudio) {
                finish(i, now, y);
                continue;
            }
            f.prevAudio = now;
            f.prevY = y;
            ++i;
        }
        if (scene.gemsSpawner->_pool) {
            const auto& gems = scene.gemsSpawner->_pool->_Objects;
            for (std::size_t i = 0; i < gems.size() && i < gemShown.size(); ++i) {
                const bool shown = gems[i]->ActiveSelf();
                if (shown && !gemShown[i]) {
                    ++result.gemsSpawned;
                }
                gemShown[i] = shown;
            }
        }
        const std::uint64_t allocs = bench::AllocationCounter::Total() - allocsBefore;

        ++result.frames;
        frameCpuUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (resized) {
            // A resize lays the playfield out again, which may allocate; steady frames may not.
            result.resizeFrameHeapAllocsMax =
                std::max(result.resizeFrameHeapAllocsMax, static_cast<double>(allocs));
        } else if (measured) {
            allocsPerFrame.push_back(static_cast<double>(allocs));
        }
    }

    // The counters are read here, while the song, flow, screen and controllers are still alive.
    result.loops = playable._loopCount;
    result.bandMoves = flow.BandMoves();
    result.layOuts = screen.layout != nullptr ? screen.layout->LayOuts() : 0;
    result.arrivalErrorAfterBandMoveMs = Summarize(std::move(arrivalErrorsAfterMove), false);
    result.score = controllers._scoreController._score.Value();
    result.maxCombo = controllers._scoreController._maxCombo.Value();
    result.arrivalErrorMs = Summarize(std::move(arrivalErrors), false);
    result.tapErrorMs = Summarize(std::move(tapErrors), true);
    result.heapAllocsPerFrame = Summarize(std::move(allocsPerFrame), false);
    result.frameCpuUs = Summarize(std::move(frameCpuUs), true);

    // Released before the teardown, so a note reported while the scene goes down cannot reach
    // finish, whose vectors have been moved from by now.
    onSpawned.Release();
    onDestroyed.Release();
    onDetected.Release();
    flowOwner.reset();
    // Reset by hand so that the runtime ends while the song, difficulty and wallet it played with
    // still exist, and while the quiet sink still takes its log messages.
    runtime.reset();
    engine::Log::SetSink(previousSink);
    return result;
}

}  // namespace sim
