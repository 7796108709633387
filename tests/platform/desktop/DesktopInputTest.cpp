// SDL events into the engine's input: the mouse and fingers as touches, keys as the engine's
// keys, all with their times, and the window's focus, minimising and closing as the
// application's notifications.
#include "platform/desktop/DesktopInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

using engine::TouchPhase;
using platform::desktop::DesktopInput;

namespace {

// Records what the runtime tells its components. Pauses are kept as a list, so a test can check
// their order and that none came twice.
class Notifications final : public engine::Component {
public:
    using Component::Component;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
    std::vector<bool> pauses;
    int quits = 0;
};

// Feeds hand-made SDL events to the input, then ticks the runtime and reads what the engine's
// input holds for that frame. No window is opened: its size and the clock are given in SetUp.
class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.GetScreen().SetSize(540, 960);
        // A 2× display: the window is 270 × 480 points, its drawable 540 × 960 pixels.
        input.SetWindowSize(270, 480, 540, 960);
        // Pairs game time 5.0 s with SDL's 1000 ms. No test marks another frame, so an event
        // stamped 1016 is expected at 5.0 + 0.016 = 5.016 s, however many ticks have passed.
        input.MarkFrame(5.0, 1000);
        notifications = &runtime.CreateObject("app").AddComponent<Notifications>();
    }
    // The touches the next frame sees.
    const std::vector<engine::Touch>& Frame() {
        runtime.Tick(1.0f / 60.0f);
        return runtime.GetInput().Touches();
    }
    // A repeat other than 0 marks the key-downs SDL sends while a key is held.
    static SDL_Event Key(SDL_Keycode key, bool down, std::uint32_t ms, int repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.timestamp = ms;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
    // Positions are in window points with y down, as SDL gives them, not in drawable pixels. The
    // device in `which` is what tells a real mouse from SDL's copy of a finger.
    static SDL_Event Mouse(bool down, int x, int y, std::uint32_t ms, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        e.button.timestamp = ms;
        return e;
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1 with y down, so they need
    // no display scale.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, std::uint32_t ms) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.timestamp = ms;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    engine::Runtime runtime;
    DesktopInput input{runtime};
    Notifications* notifications = nullptr;
};

TEST_F(DesktopInputTest, TheMouseIsTouchZeroInPixelsWithYUpAndDatedInGameTime) {
    input.Handle(Mouse(true, 10, 20, 1016));
    // SDL's copy of a finger as a mouse is not a second touch.
    input.Handle(Mouse(true, 100, 100, 1016, SDL_TOUCH_MOUSEID));
    auto touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, DesktopInput::kMouseFinger);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    // The middle of the point is taken, then scaled by 2: (10 + 0.5) × 2 = 21. Likewise y is 20.5
    // × 2 = 41 from the top, turned over to 960 - 41 = 919.
    EXPECT_FLOAT_EQ(touches[0].position.x, 21.0f);
    EXPECT_FLOAT_EQ(touches[0].position.y, 960.0f - 41.0f);
    EXPECT_DOUBLE_EQ(touches[0].timeSeconds, 5.016);

    // An event SDL dated before the last frame counts as at that frame.
    input.Handle(Mouse(false, 10, 20, 990));
    touches = Frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(touches[0].timeSeconds, 5.0);
}

TEST_F(DesktopInputTest, KeysAreTheEnginesKeysByWhatTheyPrintDatedAndNeverTouches) {
    // The table pairs SDL's key codes, which follow the keyboard layout, with engine keys. Return
    // and the keypad's Enter share one engine key.
    const struct {
        SDL_Keycode sdl;
        engine::Key key;
    } cases[] = {{SDLK_a, engine::Key::A},
                 {SDLK_d, engine::Key::D},
                 {SDLK_z, engine::Key::Z},
                 {SDLK_0, engine::Key::Num0},
                 {SDLK_9, engine::Key::Num9},
                 {SDLK_F1, engine::Key::F1},
                 {SDLK_F12, engine::Key::F12},
                 {SDLK_LEFT, engine::Key::Left},
                 {SDLK_DOWN, engine::Key::Down},
                 {SDLK_ESCAPE, engine::Key::Escape},
                 {SDLK_RETURN, engine::Key::Return},
                 {SDLK_KP_ENTER, engine::Key::Return},
                 {SDLK_BACKSPACE, engine::Key::Backspace},
                 {SDLK_TAB, engine::Key::Tab},
                 {SDLK_SPACE, engine::Key::Space}};
    for (const auto& c : cases) {
        input.Handle(Key(c.sdl, true, 1004));
        input.Handle(Key(c.sdl, true, 1008, 1));  // held: the key repeats, nothing new
        EXPECT_TRUE(Frame().empty()) << c.sdl;    // what a key means is the game's business
        const auto& events = runtime.GetInput().KeyEvents();
        ASSERT_EQ(events.size(), 1u) << c.sdl;
        EXPECT_EQ(events[0].key, c.key);
        EXPECT_TRUE(events[0].down);
        // The time is the first press's, 1004 ms; the repeat at 1008 would have given 5.008.
        EXPECT_DOUBLE_EQ(events[0].timeSeconds, 5.004);
        EXPECT_TRUE(runtime.GetInput().GetKeyDown(c.key));
        // Letting go at the end of each pass leaves no key held for the next, which matters where
        // two rows share an engine key.
        input.Handle(Key(c.sdl, false, 1010));
        Frame();
        EXPECT_TRUE(runtime.GetInput().GetKeyUp(c.key)) << c.sdl;
    }
    // A key the engine has no name for is dropped.
    input.Handle(Key(SDLK_CAPSLOCK, true, 1004));
    Frame();
    EXPECT_TRUE(runtime.GetInput().KeyEvents().empty());
}

TEST_F(DesktopInputTest, FingersAreSeparateTouchesAndFreeTheirSlotWhenLifted) {
    input.Handle(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f, 1002));
    input.Handle(Finger(SDL_FINGERDOWN, 91, 0.5f, 0.5f, 1003));
    auto touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    // Fingers get small slot numbers in order of arrival, 1 and 2 here, whatever SDL's own ids
    // are.
    EXPECT_EQ(touches[0].fingerId, 1);
    EXPECT_EQ(touches[1].fingerId, 2);
    // 0.25 × 540 = 135 across, and (1 - 0.75) × 960 = 240 up from the bottom. No half point is
    // added, unlike the mouse.
    EXPECT_FLOAT_EQ(touches[0].position.x, 135.0f);
    EXPECT_FLOAT_EQ(touches[0].position.y, 240.0f);
    EXPECT_DOUBLE_EQ(touches[1].timeSeconds, 5.003);
    input.Handle(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f, 1005));
    input.Handle(Finger(SDL_FINGERMOTION, 91, 0.5f, 0.25f, 1005));
    touches = Frame();
    // The lifted finger is still listed in the frame where it ends, beside the one that moved.
    ASSERT_EQ(touches.size(), 2u);
    // A new finger takes the lifted one's slot.
    input.Handle(Finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f, 1006));
    touches = Frame();
    bool reused = false;
    for (const auto& t : touches) {
        // The slot number alone would also fit the finger that was lifted; Began shows it is a new
        // touch.
        reused = reused || (t.fingerId == 1 && t.phase == TouchPhase::Began);
    }
    EXPECT_TRUE(reused);
}

TEST_F(DesktopInputTest, FocusAndMinimisingPauseOnceAndClosingQuits) {
    // Handle returns true as long as the application should go on; only the quit event below
    // returns false.
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_MINIMIZED)));  // already paused
    EXPECT_TRUE(input.IsMinimised());
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_RESTORED)));  // still without focus
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED)));
    EXPECT_FALSE(input.IsMinimised());
    // Four events gave two notifications: losing focus paused, and only the return of focus
    // resumed, since restoring the window left it unfocused. They arrive from Handle itself, with
    // no tick between.
    EXPECT_EQ(notifications->pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_MINIMIZED)));
    // Minimising is enough to pause even while the window has focus.
    EXPECT_TRUE(input.Paused());
    EXPECT_TRUE(input.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED)));
    EXPECT_TRUE(input.ResizePending());
    // Asking clears the flag, so one change of size is reported once, and a caller must act on the
    // first true.
    EXPECT_FALSE(input.ResizePending());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.Handle(quit));
    // The quit notification, too, is sent within Handle, before any further frame.
    EXPECT_EQ(notifications->quits, 1);
}

}  // namespace
