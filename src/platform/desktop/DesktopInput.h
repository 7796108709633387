#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Runtime;
}

namespace platform::desktop {

// Turns SDL events into the engine's input and the application's notifications: the mouse as
// touch 0, fingers as touches 1.., keys as the engine's keys by what they print (what a key means
// is the game's business), focus loss and minimising as pause, closing as quit. Every touch and
// key carries the game time at which SDL saw it.
class DesktopInput {
public:
    static constexpr std::int32_t kMouseFinger = 0;

    explicit DesktopInput(engine::Runtime& runtime);

    // The window's size in points and pixels, to place mouse and finger events.
    void SetWindowSize(int widthPoints, int heightPoints, int widthPixels, int heightPixels);
    // Called right after each Tick: game time now and SDL's clock now, to date later events.
    void MarkFrame(double gameSeconds, std::uint32_t sdlTicksMs);

    // Handles one event; false once the player closed the game.
    bool Handle(const SDL_Event& event);
    [[nodiscard]] bool IsMinimised() const { return _minimised; }
    [[nodiscard]] bool Paused() const { return _paused; }
    [[nodiscard]] bool ResizePending() { return std::exchange(_resized, false); }
    // Files dropped on the window since the last call, in the order they came.
    [[nodiscard]] std::vector<std::string> TakeDroppedFiles() {
        return std::exchange(_dropped, {});
    }

private:
    [[nodiscard]] double EventTime(std::uint32_t timestampMs) const;
    [[nodiscard]] engine::Vector2 FromPoints(int x, int y) const;
    void SetPaused(bool paused);
    std::int32_t FingerSlot(SDL_FingerID id, bool allocate);

    engine::Runtime& _runtime;
    int _widthPoints = 540, _heightPoints = 960, _widthPixels = 540, _heightPixels = 960;
    double _frameGameSeconds = 0.0;
    std::uint32_t _frameTicksMs = 0;
    bool _mouseDown = false;
    bool _focused = true;
    bool _minimised = false;
    bool _paused = false;
    bool _resized = false;
    std::vector<std::string> _dropped;
    std::array<SDL_FingerID, 10> _fingers{};
    std::array<bool, 10> _fingerUsed{};
};

}  // namespace platform::desktop
