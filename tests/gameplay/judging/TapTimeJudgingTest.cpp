// Taps judged where the note was when the finger landed, against taps judged at the frame's time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "JudgingScene.h"
#include "engine/input/Input.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/judging/PlayerTapHandler.h"

using judging_test::JudgingScene;

namespace {

// Notes fall from where they are dropped at a known speed from the next frame on, so where each
// one is at any moment is known exactly; touches are dated and placed at such moments.
struct TapTime : ::testing::Test {
    std::unique_ptr<JudgingScene> scene;
    gameplay::PlayerTapDetector* detector = nullptr;
    std::vector<std::string> events;  // the band's events in the order raised
    std::vector<float> qualities;
    std::vector<engine::ScopedConnection> connections;
    int finger = 0;

    struct Falling {
        gameplay::SongNote* note;
        std::string name;
        float x, startY, speed;
        double dropSeconds;
        [[nodiscard]] float YAt(double seconds) const {
            return startY - speed * static_cast<float>(seconds - dropSeconds);
        }
    };
    std::vector<Falling> falling;

    void SetUp() override { Fresh(true); }

    // A new scene judging at tap time or at the frame's time.
    void Fresh(bool atTapTime) {
        connections.clear();
        falling.clear();
        events.clear();
        qualities.clear();
        scene = std::make_unique<JudgingScene>();
        scene->Initialize();
        scene->runtime.BeginConstruction();
        engine::GameObject& tap = scene->runtime.CreateObject("PlayerTap");
        detector = &tap.AddComponent<gameplay::PlayerTapDetector>();
        tap.AddComponent<gameplay::PlayerTapHandler>();
        scene->runtime.EndConstruction();
        detector->_hitArea = scene->hitArea;
        gameplay::HitArea& area = *scene->hitArea;
        area._judgeAtTapTime = atTapTime;
        connections.push_back(area.OnNoteHit.Connect([this](const gameplay::HitInfo& h) {
            events.push_back("hit " + NameOf(*h.note));
            qualities.push_back(h.howGoodWasHit);
        }));
        connections.push_back(area.OnNoteFailedHit.Connect(
            [this](gameplay::SongNote& n) { events.push_back("failed " + NameOf(n)); }));
        connections.push_back(area.OnNoteMissed.Connect(
            [this](gameplay::SongNote& n) { events.push_back("missed " + NameOf(n)); }));
    }

    // A note on a rail of its own; when tapped it goes back to its pool and is relayed to the
    // hit area, as the spawner and the notes controller do.
    std::size_t Drop(const std::string& name, float x, float startY, float speed) {
        gameplay::SongNote& note = scene->Note(x, startY, speed);
        connections.push_back(note.OnNoteHit.Connect([this](gameplay::SongNote& n) {
            n.GetGameObject().SetActive(false);
            scene->notes->OnNoteHit.Raise(n);
        }));
        falling.push_back(
            {&note, name, x, startY, speed, scene->runtime.GetTime().TimeSinceStartPrecise()});
        return falling.size() - 1;
    }

    [[nodiscard]] std::string NameOf(const gameplay::SongNote& note) const {
        for (const Falling& f : falling) {
            if (f.note == &note) {
                return f.name;
            }
        }
        return "?";
    }

    // A finger lands on the note where it is at that moment; the touch reaches the next frame.
    void TouchAt(std::size_t index, double seconds) {
        const Falling& f = falling[index];
        const engine::Vector3 p = scene->camera->WorldToScreenPoint({f.x, f.YAt(seconds), 0});
        scene->runtime.GetInput().QueueTouch(
            {finger++, {p.x, p.y}, engine::TouchPhase::Began, seconds});
    }

    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            scene->Frame(dt);
        }
    }
};

}  // namespace

TEST_F(TapTime, ATouchIsJudgedAtItsOwnMomentWhateverTheFrameRate) {
    // The note's centre crosses the centre line at 0.51 s, inside a frame, and the finger lands
    // exactly then. Judged at the frame's time, it is seen where the frame leaves it.
    struct Case {
        float fps;
        float speed;  // world units per second; D = 1
        bool atTapTime;
        bool met;  // false: the note fell out from under the finger by the frame's end
    };
    const Case cases[] =
        {
            {30, 6, true, true},   {60, 6, true, true},  {144, 6, true, true},
            {30, 6, false, true},  {60, 6, false, true}, {144, 6, false, true},
            {20, 9, true, true},  // 0.45 units a frame: more than half the note's height
            {20, 9, false, false},
        };
    constexpr double kCross = 0.51;
    for (const Case& c : cases) {
        Fresh(c.atTapTime);
        const std::size_t note = Drop("n", 0, static_cast<float>(kCross) * c.speed, c.speed);
        const float dt = 1.0f / c.fps;
        Frames(static_cast<int>(std::floor(kCross * c.fps)), dt);
        const double frameEnd = scene->runtime.GetTime().TimeSinceStartPrecise() + dt;
        TouchAt(note, kCross);
        scene->Frame(dt);

        if (!c.met) {
            EXPECT_TRUE(events.empty()) << c.fps << " fps";
            continue;
        }
        ASSERT_EQ(events, std::vector<std::string>{"hit n"}) << c.fps << " fps";
        const float late = static_cast<float>(frameEnd - kCross) * c.speed;
        EXPECT_NEAR(qualities[0], c.atTapTime ? 1.0f : 1.0f - late, 1e-4f) << c.fps << " fps";
        EXPECT_NEAR(scene->hitArea->LastJudgedY(), c.atTapTime ? 0.0f : -late, 1e-4f);
    }
}

TEST_F(TapTime, ATouchOnANoteThatLeftDuringTheFrameHitsItAndNoMissFollows) {
    // 0.1 s frames in six physics steps: the note leaves the band (centre below -1.25) during
    // the frame that ends at 0.3 s; the finger landed at 0.25 s, its centre at -0.9.
    const std::size_t note = Drop("n", 0, 2.1f, 12.0f);
    Frames(2, 0.1f);
    TouchAt(note, 0.25);
    Frames(1, 0.1f);
    ASSERT_EQ(events, std::vector<std::string>{"hit n"});
    EXPECT_NEAR(qualities[0], 0.1f, 1e-4f);
    Frames(5, 0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"hit n"});
    EXPECT_TRUE(scene->hitArea->_objectsInContact.empty());

    // Judged at the frame's time, the same touch meets nothing and the note is missed.
    Fresh(false);
    const std::size_t again = Drop("n", 0, 2.1f, 12.0f);
    Frames(2, 0.1f);
    TouchAt(again, 0.25);
    Frames(6, 0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"missed n"});
}

TEST_F(TapTime, ATouchBeforeANoteCameInFailsAndTheNoteLeavesTheList) {
    // The finger lands at 0.22 s with the note's centre at 1.28 (its bottom above the band's
    // top at 1); by the frame's end at 0.3 s the note is inside the band.
    const std::size_t note = Drop("n", 0, 2.6f, 6.0f);
    Frames(2, 0.1f);
    TouchAt(note, 0.22);
    Frames(1, 0.1f);
    ASSERT_EQ(events, std::vector<std::string>{"failed n"});
    EXPECT_TRUE(scene->hitArea->_objectsInContact.empty());
    Frames(10, 0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"failed n"});
}

TEST_F(TapTime, TheBandsEventsComeInTheOrderTheyHappened) {
    // One 0.1 s frame from 0.2 s to 0.3 s at 12 units a second: "gone" leaves the band at about
    // 0.204 s, "early" and "late" are tapped on the centre line at 0.22 s and 0.26 s (their
    // touches queued the other way round), "after" leaves at about 0.279 s untapped.
    auto drop = [this] {
        Drop("gone", -3.0f, 1.2f, 12.0f);
        Drop("early", -1.5f, 2.64f, 12.0f);
        Drop("late", 0.0f, 3.12f, 12.0f);
        Drop("after", 1.5f, 2.1f, 12.0f);
        Frames(2, 0.1f);
        events.clear();
    };
    drop();
    TouchAt(2, 0.26);
    TouchAt(1, 0.22);
    Frames(1, 0.1f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"missed gone", "hit early", "hit late", "missed after"}));
    ASSERT_EQ(qualities.size(), 2u);
    EXPECT_NEAR(qualities[0], 1.0f, 1e-4f);
    EXPECT_NEAR(qualities[1], 1.0f, 1e-4f);

    // Judged at the frame's time: the frame's motion is reported first, then the taps in touch
    // order.
    Fresh(false);
    drop();
    TouchAt(2, 0.3);
    TouchAt(1, 0.3);
    Frames(1, 0.1f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"missed gone", "missed after", "hit late", "hit early"}));
}

TEST_F(TapTime, MissesHeldForTheFrameAreReportedWhenTheLevelEndsFirst) {
    Drop("n", 0, 0.5f, 12.0f);  // in the band from the first step, out of it by 0.146 s
    struct EndsTheLevel : engine::Component {
        using Component::Component;
        gameplay::HitArea* area = nullptr;
        void Update() override { area->HandleLevelFinished(); }
    };
    scene->runtime.BeginConstruction();
    auto& ender = scene->runtime.CreateObject("Ender").AddComponent<EndsTheLevel>();
    ender.area = scene->hitArea;
    scene->runtime.EndConstruction();
    Frames(1, 0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"missed n"});
    Frames(3, 0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"missed n"});
}
