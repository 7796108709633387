/*
 * Collects raw input in queues and turns it into one frame's state when BeginFrame runs; the
 * getters don't see later events until the next call. Down and up flags last one frame, while held
 * flags carry over until a queued press or release changes them. BeginFrame therefore has to run
 * once per frame, before that state is read.
 */
#include "engine/input/Input.h"

namespace engine {

Input::Input() {
    _queuedTouches.reserve(32);
    _touches.reserve(32);
    _queuedMouse.reserve(16);
    _queuedKeys.reserve(16);
    _keyEvents.reserve(16);
}

void Input::QueueTouch(const Touch& touch) {
    _queuedTouches.push_back(touch);
}

void Input::QueueMouseButton(int button, bool down, Vector2 position) {
    _queuedMouse.push_back({button, down, position});
    _queuedMousePosition = position;
}

void Input::QueueMousePosition(Vector2 position) {
    _queuedMousePosition = position;
}

void Input::QueueKey(Key key, bool down, double timeSeconds) {
    _queuedKeys.push_back({key, down, timeSeconds});
}

void Input::QueueMouseWheel(Vector2 steps) {
    _queuedScroll = _queuedScroll + steps;
}

void Input::BeginFrame() {
    // The swap leaves last frame's touches in the queue, which is then cleared but keeps its
    // capacity.
    _touches.swap(_queuedTouches);
    _queuedTouches.clear();

    _mousePosition = _queuedMousePosition;
    _mouseScroll = _queuedScroll;
    _queuedScroll = Vector2{};
    _buttonDown.fill(false);
    _buttonUp.fill(false);
    // Replayed in order: a press and release within one frame set both flags and leave the button
    // not held.
    for (const MouseEvent& e : _queuedMouse) {
        if (e.button < 0 || e.button >= kButtons) {
            continue;
        }
        auto b = static_cast<std::size_t>(e.button);
        if (e.down) {
            _buttonDown[b] = true;
            _buttonHeld[b] = true;
        } else {
            _buttonUp[b] = true;
            _buttonHeld[b] = false;
        }
    }
    _queuedMouse.clear();

    _keyDown.fill(false);
    _keyUp.fill(false);
    _keyEvents.swap(_queuedKeys);
    _queuedKeys.clear();
    for (const KeyEvent& e : _keyEvents) {
        std::size_t k = Index(e.key);
        if (k >= kKeys) {
            continue;
        }
        if (e.down) {
            // A repeated down for a held key is no new press, but it must not erase one already
            // seen this frame.
            _keyDown[k] = !_keyHeld[k] || _keyDown[k];
            _keyHeld[k] = true;
        } else {
            _keyUp[k] = true;
            _keyHeld[k] = false;
        }
    }
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kButtons && _buttonDown[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kButtons && _buttonHeld[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kButtons && _buttonUp[static_cast<std::size_t>(button)];
}

}  // namespace engine
