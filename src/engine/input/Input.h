#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int32_t fingerId = 0;
    Vector2 position;  // screen pixels, y up
    TouchPhase phase = TouchPhase::Began;
    double timeSeconds = 0.0;  // when the platform saw it, in game time
};

// A key going down or up, dated like a touch.
struct KeyEvent {
    Key key = Key::Space;
    bool down = true;
    double timeSeconds = 0.0;  // when the platform saw it, in game time
};

// Touches, mouse and keys of the current frame, fed by the platform between frames and
// published at the frame's input step. Several touches (even of one finger) may arrive per frame.
class Input {
public:
    Input();

    // Platform side: queue what happened since the last frame.
    void QueueTouch(const Touch& touch);
    void QueueMouseButton(int button, bool down, Vector2 position);
    void QueueMousePosition(Vector2 position);
    // Wheel steps since the last event: y > 0 away from the player (up), x > 0 to the right.
    void QueueMouseWheel(Vector2 steps);
    void QueueKey(Key key, bool down, double timeSeconds = 0.0);

    // Frame loop: the queued events become this frame's state.
    void BeginFrame();

    [[nodiscard]] int TouchCount() const { return static_cast<int>(_touches.size()); }
    [[nodiscard]] const Touch& GetTouch(int index) const {
        return _touches[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const std::vector<Touch>& Touches() const { return _touches; }

    [[nodiscard]] bool GetMouseButtonDown(int button) const;
    [[nodiscard]] bool GetMouseButton(int button) const;
    [[nodiscard]] bool GetMouseButtonUp(int button) const;
    [[nodiscard]] Vector2 MousePosition() const { return _mousePosition; }
    // Set by a platform that sends the left button as a touch as well, so the UI takes that
    // pointer once (as the touch), not twice: a click would land twice, a drag go twice as far.
    void SetMouseAlsoTouches(bool also) { _mouseAlsoTouches = also; }
    [[nodiscard]] bool MouseAlsoTouches() const { return _mouseAlsoTouches; }
    // The wheel steps of this frame, summed.
    [[nodiscard]] Vector2 MouseScrollDelta() const { return _mouseScroll; }

    [[nodiscard]] bool GetKeyDown(Key key) const { return _keyDown[Index(key)]; }
    [[nodiscard]] bool GetKey(Key key) const { return _keyHeld[Index(key)]; }
    [[nodiscard]] bool GetKeyUp(Key key) const { return _keyUp[Index(key)]; }
    // This frame's key changes in the order the platform queued them.
    [[nodiscard]] const std::vector<KeyEvent>& KeyEvents() const { return _keyEvents; }

private:
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    static constexpr int kButtons = 3;
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    struct MouseEvent {
        int button;
        bool down;
        Vector2 position;
    };

    std::vector<Touch> _queuedTouches;
    std::vector<Touch> _touches;
    std::vector<MouseEvent> _queuedMouse;
    std::vector<KeyEvent> _queuedKeys;
    std::vector<KeyEvent> _keyEvents;
    Vector2 _queuedMousePosition;
    Vector2 _mousePosition;
    bool _mouseAlsoTouches = false;
    Vector2 _queuedScroll;
    Vector2 _mouseScroll;
    std::array<bool, kButtons> _buttonDown{}, _buttonHeld{}, _buttonUp{};
    std::array<bool, kKeys> _keyDown{}, _keyHeld{}, _keyUp{};
};

}  // namespace engine
