#include "platform/desktop/DesktopInput.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/loop/Runtime.h"

namespace platform::desktop {

namespace {
std::optional<engine::Key> MapKey(SDL_Keycode key) {
    using engine::Key;
    switch (key) {
        case SDLK_d:
            return Key::D;
        case SDLK_f:
            return Key::F;
        case SDLK_j:
            return Key::J;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_p:
            return Key::P;
        case SDLK_r:
            return Key::R;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        default:
            return std::nullopt;
    }
}

int RailOfKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_d:
        case SDLK_LEFT:
            return 0;
        case SDLK_f:
        case SDLK_DOWN:
            return 1;
        case SDLK_j:
        case SDLK_RIGHT:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

DesktopInput::DesktopInput(engine::Runtime& runtime) : _runtime(runtime) {}

void DesktopInput::SetWindowSize(int widthPoints, int heightPoints, int widthPixels,
                                 int heightPixels) {
    _widthPoints = std::max(widthPoints, 1);
    _heightPoints = std::max(heightPoints, 1);
    _widthPixels = std::max(widthPixels, 1);
    _heightPixels = std::max(heightPixels, 1);
}

void DesktopInput::MarkFrame(double gameSeconds, std::uint32_t sdlTicksMs) {
    _frameGameSeconds = gameSeconds;
    _frameTicksMs = sdlTicksMs;
}

double DesktopInput::EventTime(std::uint32_t timestampMs) const {
    // Events dated before the last frame (queued while it ran) count as at its end.
    const auto since = static_cast<std::int32_t>(timestampMs - _frameTicksMs);
    return _frameGameSeconds + std::max(0, since) / 1000.0;
}

engine::Vector2 DesktopInput::FromPoints(int x, int y) const {
    const float sx = static_cast<float>(_widthPixels) / static_cast<float>(_widthPoints);
    const float sy = static_cast<float>(_heightPixels) / static_cast<float>(_heightPoints);
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(_heightPixels) - (static_cast<float>(y) + 0.5f) * sy};
}

engine::Vector2 DesktopInput::DefaultRailPoint(int rail, int screenWidth, int screenHeight) {
    return {(static_cast<float>(rail) + 0.5f) * static_cast<float>(screenWidth) / 3.0f,
            0.25f * static_cast<float>(screenHeight)};
}

void DesktopInput::KeyTap(int rail, bool down, double timeSeconds) {
    engine::Vector2 point;
    if (down) {
        std::optional<engine::Vector2> p;
        if (_railPoint) {
            p = _railPoint(rail);
        }
        point = p.value_or(DefaultRailPoint(rail, _widthPixels, _heightPixels));
        _keyTapPoint[static_cast<std::size_t>(rail)] = point;
    } else {
        point = _keyTapPoint[static_cast<std::size_t>(rail)];
    }
    _runtime.GetInput().QueueTouch(
        engine::Touch{kKeyFingerBase + rail, point,
                      down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, timeSeconds});
}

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

void DesktopInput::SetPaused(bool paused) {
    if (paused != _paused) {
        _paused = paused;
        _runtime.SendApplicationPause(paused);
    }
}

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
            SetPaused(!_focused || _minimised);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat != 0) {
                return true;
            }
            const bool down = e.type == SDL_KEYDOWN;
            if (const auto key = MapKey(e.key.keysym.sym)) {
                input.QueueKey(*key, down);
            }
            if (const int rail = RailOfKey(e.key.keysym.sym); rail >= 0) {
                KeyTap(rail, down, EventTime(e.key.timestamp));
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
            const int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                               : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : 2;
            input.QueueMouseButton(button, down, p);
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
            if (_mouseDown) {
                input.QueueTouch(engine::Touch{kMouseFinger, p, engine::TouchPhase::Moved,
                                               EventTime(e.motion.timestamp)});
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const std::int32_t slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) {
                return true;
            }
            const engine::Vector2 p{e.tfinger.x * static_cast<float>(_widthPixels),
                                    (1.0f - e.tfinger.y) * static_cast<float>(_heightPixels)};
            const engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                             : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                                      : engine::TouchPhase::Moved;
            input.QueueTouch(engine::Touch{1 + slot, p, phase, EventTime(e.tfinger.timestamp)});
            if (e.type == SDL_FINGERUP) {
                _fingerUsed[static_cast<std::size_t>(slot)] = false;
            }
            return true;
        }
        default:
            return true;
    }
}

}  // namespace platform::desktop
