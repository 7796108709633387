#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/RendererChoice.h"

namespace engine {
class Screen;
}

namespace platform::desktop {

// A resizable, high-DPI aware window with its renderer. The engine's screen is the drawable
// in pixels (not the window's points), so a 540×960 window on a 2× display is a 1080×1920 screen.
class DesktopWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool vsync = true;
        std::string title = "Sprout";
        RendererChoice renderer = RendererChoice::Auto;
        // Never shown, exactly width × height pixels: frames of a headless run drawn by the
        // GPU, read back for screenshots (an accelerated renderer needs a window).
        bool hidden = false;
    };

    static std::unique_ptr<DesktopWindow> Open(const Options& options, std::string& error);
    // Whether a player could see a window: SDL's video starts and is not one of its drivers that
    // draw nowhere ("offscreen", "dummy"), which it falls back to without a display. False and
    // why when not.
    [[nodiscard]] static bool DisplayAvailable(std::string& why);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    [[nodiscard]] SDL_Window* Window() const { return _window; }
    [[nodiscard]] SDL_Renderer* Renderer() const { return _renderer; }
    // SDL's name of the renderer drawing ("opengl", "opengles2", "software").
    [[nodiscard]] std::string RendererName() const;
    // Why `Auto` took the software renderer; empty when it did not.
    [[nodiscard]] const std::string& FallbackReason() const { return _fallback; }
    // Drawable pixels per window point (2 on a retina display).
    [[nodiscard]] float PixelsPerPoint() const;
    // Size, safe area and DPI of the screen as the window now is.
    void UpdateScreen(engine::Screen& screen) const;
    // The picture drawn since the last present (read back before it is shown).
    bool SavePng(const std::string& path, std::string& error) const;

private:
    DesktopWindow() = default;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::string _fallback;
};

// A software renderer drawing into a surface: frames without a display, saved as PNG.
class OffscreenTarget {
public:
    static std::unique_ptr<OffscreenTarget> Open(int width, int height, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    [[nodiscard]] SDL_Renderer* Renderer() const { return _renderer; }
    [[nodiscard]] SDL_Surface* Surface() const { return _surface; }
    // The pixel at (x, y) with y growing upwards, as in the engine.
    [[nodiscard]] SDL_Color PixelAt(int x, int y) const;
    bool SavePng(const std::string& path, std::string& error) const;

private:
    OffscreenTarget() = default;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

}  // namespace platform::desktop
