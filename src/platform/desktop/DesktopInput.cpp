/*
 * Translates SDL events into queued engine input and application notifications, one event per
 * Handle call. Positions are turned from SDL's top-down coordinates into pixels counted from the
 * bottom of the window, which relies on the sizes last given to SetWindowSize. Touch and key times
 * are derived from the pair of clocks last given to MarkFrame, so that has to be refreshed each
 * frame. Window events only update flags, from which a single pause state is worked out.
 */
#include "platform/desktop/DesktopInput.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"

namespace platform::desktop {

namespace {

// Works on keycodes, which follow the keyboard layout, not on physical positions. Keys without a
// counterpart give nullopt, and Handle then drops the event.
std::optional<engine::Key> MapKey(SDL_Keycode key) {
    using engine::Key;
    // The three range mappings need the engine's enum to list its letters, digits and function
    // keys consecutively, as SDL does: SDLK_c is SDLK_a + 2, so it becomes Key::A + 2.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_COMMA:
            return Key::Comma;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_SLASH:
            return Key::Slash;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        default:
            return std::nullopt;
    }
}

}  // namespace

DesktopInput::DesktopInput(engine::Runtime& runtime) : _runtime(runtime) {
    // The left button also arrives as touch 0; the UI must see one pointer, not two.
    _runtime.GetInput().SetMouseAlsoTouches(true);
}

// Sizes are raised to at least 1 so that FromPoints never divides by zero, even if a window
// reports no size.
void DesktopInput::SetWindowSize(int widthPoints, int heightPoints, int widthPixels,
                                 int heightPixels) {
    _widthPoints = std::max(widthPoints, 1);
    _heightPoints = std::max(heightPoints, 1);
    _widthPixels = std::max(widthPixels, 1);
    _heightPixels = std::max(heightPixels, 1);
}

// Ties one moment on SDL's millisecond clock to the same moment in game time; EventTime measures
// from this pair, so both must be taken together.
void DesktopInput::MarkFrame(double gameSeconds, std::uint32_t sdlTicksMs) {
    _frameGameSeconds = gameSeconds;
    _frameTicksMs = sdlTicksMs;
}

double DesktopInput::EventTime(std::uint32_t timestampMs) const {
    // Events dated before the last frame (queued while it ran) count as at its end.
    const auto since = static_cast<std::int32_t>(timestampMs - _frameTicksMs);
    return _frameGameSeconds + std::max(0, since) / 1000.0;
}

// The half moves the position to the middle of its point before scaling. With 540x960 points on
// 1080x1920 pixels, (0, 0) at the top left becomes (1, 1919), as y is flipped to count from the
// bottom.
engine::Vector2 DesktopInput::FromPoints(int x, int y) const {
    const float sx = static_cast<float>(_widthPixels) / static_cast<float>(_widthPoints);
    const float sy = static_cast<float>(_heightPixels) / static_cast<float>(_heightPoints);
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(_heightPixels) - (static_cast<float>(y) + 0.5f) * sy};
}

// Finds the slot a finger already holds, or, if allocate is set, gives it the lowest free one.
// SDL's finger ids can be arbitrary large numbers, while the slots stay within 0 to 9. Returns -1
// for an unknown finger without allocate, or when ten fingers are already down.
std::int32_t DesktopInput::FingerSlot(SDL_FingerID id, bool allocate) {
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        if (_fingerUsed[i] && _fingers[i] == id) {
            return static_cast<std::int32_t>(i);
        }
    }
    if (!allocate) {
        return -1;
    }
    for (std::size_t i = 0; i < _fingers.size(); ++i) {
        if (!_fingerUsed[i]) {
            _fingerUsed[i] = true;
            _fingers[i] = id;
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The engine hears only of changes, so several window events that lead to the same state send one
// notification.
void DesktopInput::SetPaused(bool paused) {
    if (paused != _paused) {
        _paused = paused;
        _runtime.SendApplicationPause(paused);
    }
}

// Returns true for ignored events too; only SDL_QUIT gives false, after the runtime has been told.
bool DesktopInput::Handle(const SDL_Event& e) {
    engine::Input& input = _runtime.GetInput();
    switch (e.type) {
        case SDL_QUIT:
            _runtime.SendApplicationQuit();
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _focused = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    _focused = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    _minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    _minimised = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    _resized = true;
                    break;
                default:
                    break;
            }
            // Focus and minimising are tracked apart because they change in separate events: a
            // window restored but not yet focused stays paused until focus comes back as well.
            SetPaused(!_focused || _minimised);
            return true;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                // The path is copied into _dropped before SDL's string is freed.
                _dropped.emplace_back(e.drop.file);
                SDL_free(e.drop.file);  // the event's owner frees it
            }
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key makes SDL send repeated key-down events; skipping them leaves one press
            // and one release.
            if (e.key.repeat != 0) {
                return true;
            }
            if (const auto key = MapKey(e.key.keysym.sym)) {
                input.QueueKey(*key, e.type == SDL_KEYDOWN, EventTime(e.key.timestamp));
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                return true;  // SDL's copy of a finger; the finger itself is handled below
            }
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const engine::Vector2 p = FromPoints(e.button.x, e.button.y);
            // Left is 0 and right is 1; the middle button and any extra ones all become 2.
            const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                               : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : 2;
            input.QueueMouseButton(button, down, p);
            // Only the left button doubles as a touch. _mouseDown remembers it so that later
            // motion can continue that touch.
            if (button == 0) {
                _mouseDown = down;
                input.QueueTouch(engine::Touch{
                    kMouseFinger, p, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                    EventTime(e.button.timestamp)});
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                return true;
            }
            const engine::Vector2 p = FromPoints(e.motion.x, e.motion.y);
            input.QueueMousePosition(p);
            // Without the left button held the pointer merely hovers, so no touch may move: none
            // has begun.
            if (_mouseDown) {
                input.QueueTouch(engine::Touch{kMouseFinger, p, engine::TouchPhase::Moved,
                                               EventTime(e.motion.timestamp)});
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                return true;
            }
            // A flipped wheel reports its values with the sign reversed, so both axes are turned
            // back to the usual direction.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.QueueMouseWheel(
                {static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a finger going down may take a slot. Motion or release of a finger that found
            // none free gets -1 and is dropped, so an eleventh finger is ignored for its whole
            // stay.
            const std::int32_t slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) {
                return true;
            }
            // Finger positions come as fractions of the window, not points, so they scale straight
            // to pixels: y = 0.25 from the top of 1920 pixels becomes 1440 from the bottom.
            const engine::Vector2 p{e.tfinger.x * static_cast<float>(_widthPixels),
                                    (1.0f - e.tfinger.y) * static_cast<float>(_heightPixels)};
            const engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                             : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                                      : engine::TouchPhase::Moved;
            // Adding 1 keeps fingers at 1 to 10, clear of kMouseFinger, which is 0.
            input.QueueTouch(engine::Touch{1 + slot, p, phase, EventTime(e.tfinger.timestamp)});
            if (e.type == SDL_FINGERUP) {
                // Freed only once the ending touch is queued with its number; the next finger down
                // may then take the same slot.
                _fingerUsed[static_cast<std::size_t>(slot)] = false;
            }
            return true;
        }
        default:
            return true;
    }
}

}  // namespace platform::desktop
