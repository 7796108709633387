/*
 * Turns touches queued at world positions into taps and counts what they hit. A touch waits in the
 * input queue until the next frame, when the detector and handler on one object act on whatever
 * lies under the finger. A tapped note raises its own hit event, which the fixture relays so that
 * the hit area can judge it. Tests therefore place objects, queue touches, run a frame and only
 * then read the counters.
 */
#include <gtest/gtest.h>

#include "JudgingScene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "gameplay/gems/ConstantRotator.h"
#include "gameplay/gems/Gem.h"
#include "gameplay/judging/PlayerTapDetector.h"
#include "gameplay/judging/PlayerTapHandler.h"

using judging_test::JudgingScene;

namespace {

struct TapFixture : ::testing::Test {
    JudgingScene scene;
    gameplay::PlayerTapDetector* detector = nullptr;
    int noteHits = 0;
    int failed = 0;
    int hits = 0;

    void SetUp() override {
        scene.Initialize();
        scene.runtime.BeginConstruction();
        engine::GameObject& tap = scene.runtime.CreateObject("PlayerTap");
        detector = &tap.AddComponent<gameplay::PlayerTapDetector>();
        tap.AddComponent<gameplay::PlayerTapHandler>();
        scene.runtime.EndConstruction();
    }

    gameplay::SongNote& WatchedNote(float x, float y) {
        gameplay::SongNote& note = scene.Note(x, y);
        // Without this relay a tap would still raise noteHits, but the hit area would hear nothing
        // and hits would stay at 0.
        connections.emplace_back(note.OnNoteHit.Connect([this, &note](gameplay::SongNote& n) {
            ++noteHits;
            scene.notes->OnNoteHit.Raise(n);  // the notes controller's relay
        }));
        return note;
    }

    void Touch(engine::Vector3 world, engine::TouchPhase phase, int finger = 0) {
        // Touches are given in screen coordinates, so the world point goes through the scene's
        // camera and its depth is dropped.
        const engine::Vector3 p = scene.camera->WorldToScreenPoint(world);
        scene.runtime.GetInput().QueueTouch({finger, {p.x, p.y}, phase, 0.0});
    }

    // Declared after scene and so destroyed before it: the handlers go while the notes they listen
    // to still exist.
    std::vector<engine::ScopedConnection> connections;
};

}  // namespace

TEST_F(TapFixture, TwoFingersOnTwoNotesInsideTheBandHitBoth) {
    engine::ScopedConnection a =
        scene.hitArea->OnNoteHit.Connect([&](const gameplay::HitInfo&) { ++hits; });
    WatchedNote(-2, 0);
    WatchedNote(2, 0.2f);
    scene.Frame();  // contacts begin
    Touch({-2, 0, 0}, engine::TouchPhase::Began, 0);
    // A finger id of its own keeps this touch apart from the one queued for the same frame.
    Touch({2, 0.2f, 0}, engine::TouchPhase::Began, 1);
    scene.Frame();
    EXPECT_EQ(noteHits, 2);
    EXPECT_EQ(hits, 2);  // the band's own trigger never stopped the rays
}

TEST_F(TapFixture, EmptySpaceAndAHeldFingerTapNothing) {
    int reported = 0;
    engine::ScopedConnection c =
        detector->OnObjectTappedByUser.Connect([&](engine::GameObject&) { ++reported; });
    WatchedNote(0, 3);
    scene.Frame();
    Touch({-3, -5, 0}, engine::TouchPhase::Began);
    // This touch and the next lie right on the note, so only their phase can keep them from
    // tapping it.
    Touch({0, 3, 0}, engine::TouchPhase::Stationary, 1);
    Touch({0, 3, 0}, engine::TouchPhase::Moved, 2);
    scene.Frame();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(noteHits, 0);
}

TEST_F(TapFixture, ATapOnAGemHitsItOnceAndNeverReachesTheHitArea) {
    // Stays at 0 unless the tap on the gem is also judged as a failed note.
    engine::ScopedConnection f =
        scene.hitArea->OnNoteFailedHit.Connect([&](gameplay::SongNote&) { ++failed; });
    scene.runtime.BeginConstruction();
    engine::GameObject& o = scene.runtime.CreateObject("Gem");
    o.GetTransform().SetPosition({0, 3, 0});
    o.AddComponent<engine::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    o.AddComponent<engine::Rigidbody>();
    o.AddComponent<gameplay::ConstantRotator>();
    auto& gem = o.AddComponent<gameplay::Gem>();
    scene.runtime.EndConstruction();
    int gemHits = 0;
    engine::ScopedConnection g = gem.OnHit.Connect([&](gameplay::Gem&) { ++gemHits; });
    gem.Initialize(1.0f, 2.0f, 1);
    Touch({0, 3, 0}, engine::TouchPhase::Began);
    scene.Frame();
    EXPECT_EQ(gemHits, 1);
    EXPECT_EQ(failed, 0);
    // The hit also leaves the gem's body without any velocity.
    EXPECT_EQ(gem._rb->velocity, engine::Vector3::Zero());
}

// A finger on a control presses the control; the note behind it is not tapped (resuming a
// paused level must not judge the frozen note under the resume button). A control that is
// switched off lets the finger through.
TEST_F(TapFixture, ATouchOnAnInteractableControlIsTheControlsNotTheNotesBehindIt) {
    scene.runtime.BeginConstruction();
    engine::GameObject& canvasObject = scene.runtime.CreateObject("Screen");
    canvasObject.AddComponent<engine::Canvas>();
    engine::Button& button = engine::layout::ButtonWithLabel(
        canvasObject, "UnPause", {0, 0}, {1, 1}, "Resume", 24, {1, 1, 1, 1}, {0, 0, 0, 1});
    scene.runtime.EndConstruction();
    WatchedNote(0, 0);
    scene.Frame();
    Touch({0, 0, 0}, engine::TouchPhase::Began);
    scene.Frame();
    EXPECT_EQ(noteHits, 0);
    Touch({0, 0, 0}, engine::TouchPhase::Ended);
    scene.Frame();
    // The note has stayed in place throughout, so the count going from 0 to 1 comes from the
    // control being switched off. The first finger was lifted before this, and the second press is
    // a new finger.
    button.interactable = false;
    Touch({0, 0, 0}, engine::TouchPhase::Began, 1);
    scene.Frame();
    EXPECT_EQ(noteHits, 1);
}
