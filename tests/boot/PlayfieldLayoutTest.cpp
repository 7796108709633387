// The playfield at any window size: the world keeps its 9:16 frame, letterboxed like the screens,
// the band, the rails and the spawn zone lie inside what is shown, notes meet the band on the
// beat, and a resize in the middle of a level lays the playfield out again without losing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "boot/GameplaySceneBuilder.h"
#include "boot/LevelBot.h"
#include "boot/LevelScreenFlow.h"
#include "boot/PlayfieldLayout.h"
#include "boot/prefabs/GameplayScreenBuilder.h"
#include "data/SongData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/loop/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/PortraitFrame.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "engine/view/PortraitViewport.h"
#include "gameplay/gems/GemsController.h"
#include "gameplay/judging/HitArea.h"
#include "gameplay/judging/ScoreController.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GameplayControllers.h"
#include "gameplay/level/HitInfo.h"
#include "gameplay/level/OnsetTrack.h"
#include "gameplay/level/Song.h"
#include "gameplay/notes/NotesController.h"
#include "gameplay/notes/NotesDetector.h"
#include "gameplay/notes/NotesSpawner.h"
#include "gameplay/notes/PlayableSong.h"
#include "gameplay/notes/SongNote.h"
#include "ui/screens/HitAreaUI.h"

namespace {

// Checks where the playfield lands on the screen and when its notes reach the band, across window
// sizes and through changes made in the middle of a level. FramedLevel builds the scene, the
// screen and the flow, starts a metronome song and lets a bot play it frame by frame. Signals from
// the spawner, the detector and the hit area turn each launched note into a flight, which ends as
// a timing error in milliseconds. The tests project world boxes and points to pixels and compare
// them with the camera's frame and the screen's marker. Times are plain clip seconds, so a test
// has to stay within the first pass of the 20 s clip.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPortrait = 9.0f / 16.0f;

struct WindowSize {
    int width;
    int height;
};

// One level of a metronome on the whole gameplay screen, played by the perfect bot, with every
// note followed from its launch to the moment its onset sounds.
class FramedLevel {
public:
    explicit FramedLevel(WindowSize size) {
        runtime.GetScreen().SetSize(size.width, size.height);
        // The same settings go to the scene and to the screen, so the band in the world and the
        // marker over it start from the same numbers.
        scene = boot::BuildGameplayScene(runtime, settings);
        screen = boot::prefabs::BuildGameplayScreen(runtime, scene, settings);
        scene.gameManager->InitialSetUp();
        flow = std::make_unique<boot::LevelScreenFlow>(*scene.gameManager, screen, nullptr);
        std::vector<gameplay::Onset> onsets;
        // Onsets at 1.0, 1.4, 1.8 s and so on. The first second is left empty, and the gap of 0.4
        // s is short enough for several notes to be in the air at once.
        for (float t = 1.0f; t < 19.0f; t += 0.4f) {
            onsets.push_back({t});
        }
        song._name = "Metronome";
        song._clip = std::make_shared<engine::AudioClip>("metronome", 20.0f);
        song._rythmData = std::make_shared<const gameplay::OnsetTrack>(onsets);
        flow->StartLevel(song, record, {"Normal", 1, 1.0f}, wallet);
        bot = std::make_unique<boot::LevelBot>(runtime, scene, boot::LevelBot::Mode::Perfect, 0.0f,
                                               7u);
        bot->Attach();
        Follow();
    }
    ~FramedLevel() {
        // The connected lambdas hold this, so they are cut first, before the bot and the flow are
        // torn down. The log sink is put back last, while quiet still exists.
        connections.clear();
        bot.reset();
        flow.reset();
        engine::Log::SetSink(previous);
    }
    // A copy would share lambdas bound to the first object's address, and its destructor would
    // restore the log sink a second time.
    FramedLevel(const FramedLevel&) = delete;
    FramedLevel& operator=(const FramedLevel&) = delete;

    // Runs whole frames until the given time is covered, so Play(kFrame) is exactly one frame. The
    // bot is called before the tick with the length of the coming frame; flights are checked after
    // it, when the notes and the audio have both moved.
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            bot->BeforeFrame(kFrame);
            runtime.Tick(kFrame);
            const double now = Song()._source->Time();
            for (std::size_t i = 0; i < flights.size();) {
                if (now >= flights[i].onset) {
                    // Arrive erases entry i and the next flight slides into its place, so the
                    // index must not advance here.
                    Arrive(i, now);
                    continue;
                }
                // Audio time and height are stored together, as one sample of the last frame
                // before the onset; Arrive draws its line from this pair.
                flights[i].lastAudio = now;
                flights[i].lastY = flights[i].note->GetTransform().Position().y;
                ++i;
            }
        }
    }

    // Where a world point shows on the screen, in pixels with y up.
    [[nodiscard]] engine::Vector3 OnScreen(engine::Vector3 world) const {
        return scene.camera->WorldToScreenPoint(world);
    }
    [[nodiscard]] gameplay::PlayableSong& Song() const {
        return *scene.gameManager->GetGameplayControllers()->_playableSong;
    }
    [[nodiscard]] float Score() const {
        return scene.gameManager->GetGameplayControllers()->_scoreController._score.Value();
    }
    // The notes launched and not yet arrived. Notes come from pools, so a pointer names a reusable
    // object and not one particular onset.
    [[nodiscard]] std::set<const gameplay::SongNote*> InFlight() const {
        std::set<const gameplay::SongNote*> notes;
        for (const Flight& f : flights) {
            notes.insert(f.note);
        }
        return notes;
    }

    engine::NullLogSink quiet;
    engine::LogSink* previous = engine::Log::SetSink(&quiet);
    engine::Runtime runtime;
    boot::GameplaySceneSettings settings;
    boot::GameplayScene scene;
    boot::prefabs::GameplayScreen screen;
    std::unique_ptr<boot::LevelScreenFlow> flow;
    std::unique_ptr<boot::LevelBot> bot;
    gameplay::Song song;
    data::SongData record{
        "Metronome", std::make_shared<data::Highscores>(), 0.0f, true, 0, false, 0};
    gameplay::GemsController wallet{0};

    int misses = 0;
    int failedHits = 0;
    // In the order of the hits, and a pooled note can appear more than once. The size taken at
    // some moment marks where the later hits begin.
    std::vector<const gameplay::SongNote*> hitNotes;
    // How far from the centre line each note stood when its onset sounded, as time.
    std::vector<double> arrivalErrorMs;

private:
    struct Flight {
        gameplay::SongNote* note;
        double onset;  // clip seconds
        double lastAudio;
        float lastY;
    };

    // A launch takes two signals: the spawner's gives the note and the detector's gives its onset.
    // Either the end of a frame in Play or the note's removal closes the flight, whichever comes
    // first.
    void Follow() {
        gameplay::NotesSpawner& spawner = *scene.notesController->GetNotesSpawner();
        gameplay::HitArea& hitArea = *scene.hitArea;
        // After the spawner's own subscription: each report has launched its note by now.
        connections.push_back(spawner.OnNoteSpawned.Connect(
            [this](gameplay::SongNote& note) { lastSpawned = &note; }));
        connections.push_back(scene.notesController->_notesDetector->OnNoteDetected.Connect(
            [this](const gameplay::OnsetInfo& info) {
                // Taking the note also clears it, so a report that launched nothing cannot be
                // paired with the note of an earlier one.
                gameplay::SongNote* note = std::exchange(lastSpawned, nullptr);
                if (note != nullptr) {
                    // The launch point is the first sample, so a flight can be measured even if it
                    // ends before Play has updated it.
                    const double now = Song()._source->Time();
                    flights.push_back(
                        {note, info._timeStamp, now, note->GetTransform().Position().y});
                }
            }));
        // A hit note goes away during the tick, before Play looks at the flights. It is measured
        // here at its last position, and erasing the flight keeps it from being counted again.
        connections.push_back(spawner.OnNoteDestroyed.Connect([this](gameplay::SongNote& note) {
            for (std::size_t i = 0; i < flights.size(); ++i) {
                if (flights[i].note == &note) {
                    Arrive(i, Song()._source->Time());
                    return;
                }
            }
        }));
        connections.push_back(hitArea.OnNoteHit.Connect(
            [this](const gameplay::HitInfo& hit) { hitNotes.push_back(hit.note); }));
        connections.push_back(
            hitArea.OnNoteMissed.Connect([this](gameplay::SongNote&) { ++misses; }));
        connections.push_back(
            hitArea.OnNoteFailedHit.Connect([this](gameplay::SongNote&) { ++failedHits; }));
    }

    // The note moved in a straight line since the last frame: its height at the onset.
    void Arrive(std::size_t i, double now) {
        const Flight f = flights[i];
        const float y = f.note->GetTransform().Position().y;
        // The larger of the two speeds is used, so a note whose body has already been stopped can
        // still be measured through _speedOnPause. With both at zero the distance cannot be turned
        // into time, and no error is recorded.
        const double speed = std::max(std::fabs(static_cast<double>(f.note->_rb->velocity.y)),
                                      std::fabs(static_cast<double>(f.note->_speedOnPause.y)));
        double atOnset = y;
        if (now > f.lastAudio) {
            // Say the onset is 1.400 s, the last sample 1.390 s at height 1.0, and now 1.40667 s
            // at height 0.9. Then t is 0.6 and the height at the onset is 0.94. If the note goes
            // before its onset, t is above 1 and the same line is carried forward.
            const double t = (f.onset - f.lastAudio) / (now - f.lastAudio);
            atOnset = f.lastY + t * (static_cast<double>(y) - f.lastY);
        }
        if (speed > 0.0) {
            const double line = scene.hitArea->GetPerfectHitPos().y;
            // Dividing by the speed makes the error independent of how fast notes fall: 0.0006
            // units at 6 units per second is 0.1 ms.
            arrivalErrorMs.push_back(std::fabs(atOnset - line) / speed * 1000.0);
        }
        flights.erase(flights.begin() + static_cast<std::ptrdiff_t>(i));
    }

    std::vector<Flight> flights;
    gameplay::SongNote* lastSpawned = nullptr;
    std::vector<engine::ScopedConnection> connections;
};

double Worst(const std::vector<double>& values) {
    // An empty list has no largest element to read, so it gives 0. A limit on this value therefore
    // says nothing about how many notes arrived; the hit counts cover that.
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The on-screen rectangle of a box in the plane facing the camera.
engine::Rect ScreenBox(const FramedLevel& level, const engine::BoxCollider& box) {
    const engine::Bounds b = box.WorldBounds();
    // Both corners are projected at the depth of the box's centre, so its thickness does not
    // affect the rectangle.
    const float z = b.Center().z;
    const engine::Vector3 low = level.OnScreen({b.min.x, b.min.y, z});
    const engine::Vector3 high = level.OnScreen({b.max.x, b.max.y, z});
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace

TEST(PlayfieldLayout, AtEveryWindowSizeThePlayfieldIsInsideItsFrameAndNotesMeetTheBandOnTheBeat) {
    // The first two sizes are 9:16 already and are filled completely. 1000x600 leaves a frame of
    // 337.5x600 starting at x 331.25, 300x1000 one of about 300x533.3 starting at y 233.3, and
    // 1920x1080 one of 607.5x1080 starting at x 656.25.
    const WindowSize sizes[] = {{540, 960}, {1080, 1920}, {1000, 600}, {300, 1000}, {1920, 1080}};
    for (const WindowSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        FramedLevel level(size);
        const engine::Rect frame = level.scene.camera->PixelRect();
        // The world's frame is the screens' frame: 9:16, inside the window, centred.
        const engine::Rect screens = level.runtime.GetScreen().FitFrame(kPortrait);
        EXPECT_NEAR(frame.width / frame.height, kPortrait, 1e-4f);
        EXPECT_NEAR(frame.x, screens.x, 1e-3f);
        EXPECT_NEAR(frame.y, screens.y, 1e-3f);
        EXPECT_NEAR(frame.width, screens.width, 1e-3f);
        // The frame must also touch the window on one pair of sides, which a smaller centred 9:16
        // frame would not do.
        EXPECT_TRUE(frame.width == static_cast<float>(size.width) ||
                    frame.height == static_cast<float>(size.height));

        // The band: under the marker, inside the frame, in its lower third.
        level.Play(0.1f);
        const auto* band = level.scene.hitArea->GetGameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(band, nullptr);
        const engine::Rect bandOnScreen = ScreenBox(level, *band);
        EXPECT_GE(bandOnScreen.y, frame.y);
        EXPECT_LE(bandOnScreen.yMax(), frame.y + frame.height / 3.0f);
        EXPECT_NEAR(bandOnScreen.Center().x, frame.Center().x, 0.5f);
        const engine::Rect marker = level.screen.hitAreaUI->_rectTransform->ScreenRect();
        EXPECT_NEAR(marker.y, bandOnScreen.y, 0.5f);
        EXPECT_NEAR(marker.yMax(), bandOnScreen.yMax(), 0.5f);

        // The rails: all three inside the frame, a whole note's width from its edges, starting
        // at its top.
        const gameplay::NotesSpawner& spawner = *level.scene.notesController->GetNotesSpawner();
        // The difference of two projected points gives a width in pixels without the frame's own
        // offset in the window.
        const float noteHalfWidth =
            level.OnScreen({level.settings.noteSize.x * 0.5f, 0.0f, 0.0f}).x -
            level.OnScreen({0.0f, 0.0f, 0.0f}).x;
        for (int rail = 0; rail < 3; ++rail) {
            const engine::Vector3 spawn = level.OnScreen(spawner.GetSpawnPosForRail(rail));
            EXPECT_GE(spawn.x - noteHalfWidth, frame.x) << "rail " << rail;
            EXPECT_LE(spawn.x + noteHalfWidth, frame.xMax()) << "rail " << rail;
            EXPECT_NEAR(spawn.y, frame.yMax(), 0.5f) << "rail " << rail;
        }

        // The spawn zone: across the frame's width at its top edge.
        const auto* zone =
            level.scene.notesController->GetGameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(zone, nullptr);
        const engine::Rect zoneOnScreen = ScreenBox(level, *zone);
        EXPECT_NEAR(zoneOnScreen.x, frame.x, 0.5f);
        EXPECT_NEAR(zoneOnScreen.xMax(), frame.xMax(), 0.5f);
        // The zone is centred on the frame's top edge, so half of its height lies above what is
        // shown.
        EXPECT_NEAR(zoneOnScreen.Center().y, frame.yMax(), 0.5f);

        level.Play(6.0f);
        // About 6.1 s have been played by now. At normal speed that covers the onsets from 1.0 to
        // 5.8 s, 13 in all, so asking for 10 leaves some room.
        EXPECT_GE(level.hitNotes.size(), 10u);
        EXPECT_EQ(level.misses, 0);
        EXPECT_EQ(level.failedHits, 0);
        EXPECT_LT(Worst(level.arrivalErrorMs), 0.5);
        EXPECT_EQ(level.screen.layout->LayOuts(), 0) << "nothing changed: nothing laid out";
    }
}

// Both new windows still give a 9:16 frame, so the view keeps its shape and only the scale and
// offset in pixels change: the frame goes from 540 wide to 337.5 and then to 300.
TEST(PlayfieldLayout, AResizeMidLevelKeepsTheScoreAndJudgesTheNotesInFlight) {
    FramedLevel level({540, 960});
    level.Play(3.0f);
    const float scoreBefore = level.Score();
    const std::size_t hitsBefore = level.hitNotes.size();
    ASSERT_GT(scoreBefore, 0.0f);
    const std::set<const gameplay::SongNote*> inFlight = level.InFlight();
    // Without notes in the air at the resize, the checks on them at the end would pass without
    // testing anything.
    ASSERT_GE(inFlight.size(), 2u);

    for (const WindowSize size : {WindowSize{1000, 600}, WindowSize{300, 1000}}) {
        level.runtime.GetScreen().SetSize(size.width, size.height);
        level.Play(0.5f);
    }
    // One layout for each new size, although about 30 frames run after each change.
    EXPECT_EQ(level.screen.layout->LayOuts(), 2);
    // A level started over would have dropped the score back.
    EXPECT_GE(level.Score(), scoreBefore);
    // The band laid out again is still the one under the marker, not one a little lower.
    const auto* band = level.scene.hitArea->GetGameObject().GetComponent<engine::BoxCollider>();
    const engine::Rect bandOnScreen = ScreenBox(level, *band);
    const engine::Rect marker = level.screen.hitAreaUI->_rectTransform->ScreenRect();
    EXPECT_NEAR(bandOnScreen.y, marker.y, 0.5f);
    EXPECT_NEAR(bandOnScreen.yMax(), marker.yMax(), 0.5f);
    level.Play(3.0f);

    EXPECT_GT(level.Score(), scoreBefore);
    EXPECT_EQ(level.misses, 0);
    EXPECT_EQ(level.failedHits, 0);
    EXPECT_LT(Worst(level.arrivalErrorMs), 0.5);
    // Strictly more than the notes that were in flight, so notes launched after the resize must
    // have been hit too.
    EXPECT_GT(level.hitNotes.size(), hitsBefore + inFlight.size());
    for (const gameplay::SongNote* note : inFlight) {
        // The search starts after the hits made before the resize, because the same pooled note
        // may already be listed among them.
        EXPECT_NE(std::find(level.hitNotes.begin() + static_cast<std::ptrdiff_t>(hitsBefore),
                            level.hitNotes.end(), note),
                  level.hitNotes.end())
            << "a note in flight at the resize was judged a hit";
    }
}

// Here the view itself gets wider, so the rails have to move in the world, and the notes already
// falling must move with them.
TEST(PlayfieldLayout, AViewOfAnotherShapeMovesTheRailsAndTheNotesInFlightWithThem) {
    FramedLevel level({540, 960});
    level.Play(3.0f);
    const gameplay::NotesSpawner& spawner = *level.scene.notesController->GetNotesSpawner();
    const float narrowOffset = spawner._railOffset;
    const std::set<const gameplay::SongNote*> inFlight = level.InFlight();
    ASSERT_GE(inFlight.size(), 2u);

    // A square frame for the world and the screens alike: the same height of world, a wider one.
    auto* view = level.scene.camera->GetGameObject().GetComponent<engine::PortraitViewport>();
    auto* frame = level.screen.hitAreaUI->GetTransform()
                      .Parent()
                      ->GetGameObject()
                      .GetComponent<engine::PortraitFrame>();
    ASSERT_TRUE(view != nullptr && frame != nullptr);
    // The window keeps its size, so both frames are given the new ratio and refitted by hand. In
    // 540x960 each becomes 540x540; changing only one would pull the world's band and the screen's
    // marker apart.
    view->widthOverHeight = 1.0f;
    frame->widthOverHeight = 1.0f;
    view->Fit();
    frame->Fit();
    // A single frame has to be enough for the layout to notice the new shape.
    level.Play(kFrame);
    EXPECT_EQ(level.screen.layout->LayOuts(), 1);
    // At the same height the view's width grows from 9/16 to 1, a factor of 16/9, and the rails
    // spread by as much: an offset of 0.9 would become 1.6.
    EXPECT_NEAR(spawner._railOffset, narrowOffset * 16.0f / 9.0f, 1e-3f);
    for (const gameplay::SongNote* note : inFlight) {
        // A note hit during that one frame is already inactive and has no rail to be on. For the
        // others _id is the rail they fall along.
        if (note->GetGameObject().ActiveSelf()) {
            EXPECT_NEAR(note->GetTransform().Position().x, spawner.GetSpawnPosForRail(note->_id).x,
                        1e-4f);
        }
    }
    // The notes moved sideways must still meet the band on time, so the shift may not disturb
    // their fall.
    level.Play(3.0f);
    EXPECT_EQ(level.misses, 0);
    EXPECT_EQ(level.failedHits, 0);
    EXPECT_LT(Worst(level.arrivalErrorMs), 0.5);
}
