/*
 * Provides two places to draw with an SDL renderer: a real window, and a picture in memory that
 * needs no window. Opening the window tries a GPU renderer first unless told otherwise, may
 * rebuild the window to get a back buffer that keeps its pixels, and falls back to software
 * drawing where the options allow it. Both classes are made by a static Open that returns null
 * with a reason on failure, and their destructors also clean up half-built objects. Both can save
 * what was drawn as a PNG.
 */
#include "platform/desktop/DesktopWindow.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/view/Screen.h"
#include "platform/desktop/BackBuffer.h"

namespace platform::desktop {

// The match is exact, including case: "gpu" is accepted, "GPU" gives nullopt.
std::optional<RendererChoice> ParseRendererChoice(std::string_view name) {
    if (name == "auto") {
        return RendererChoice::Auto;
    }
    if (name == "gpu") {
        return RendererChoice::Gpu;
    }
    if (name == "software") {
        return RendererChoice::Software;
    }
    return std::nullopt;
}

// Auto tries the GPU and then software, Gpu fails rather than fall back, and Software skips the
// GPU attempt altogether.
std::unique_ptr<DesktopWindow> DesktopWindow::Open(const Options& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Made only after SDL has started, because the destructor shuts the same subsystems down
    // again. From here on each early return lets it release whatever exists so far.
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    // Shown once it draws: the window may be made again for its renderer, and should not
    // flash on the screen meanwhile.
    const Uint32 windowFlags =
        SDL_WINDOW_HIDDEN | (options.hidden ? 0 : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    auto makeWindow = [&] {
        w->_window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, windowFlags);
        return w->_window != nullptr;
    };
    if (!makeWindow()) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    const Uint32 accelerated =
        SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (options.renderer != RendererChoice::Software) {
        w->_renderer = SDL_CreateRenderer(w->_window, -1, accelerated);
        // Through GLX a window whose visual swaps by copying keeps its pixels between frames,
        // so a frame may draw only where it changed: the window is made again with such a
        // visual where its own does not and one like it does. As it was if that fails.
        if (const unsigned long visual =
                w->_renderer != nullptr ? BackBuffer::CopyingVisual(w->_window) : 0;
            visual != 0) {
            // The visual is fixed when an X window is created, so the window itself must go, and
            // its renderer before it.
            SDL_DestroyRenderer(w->_renderer);
            SDL_DestroyWindow(w->_window);
            // If the new window cannot be made, no new renderer is assigned either; without this
            // the old, destroyed pointer would remain and be taken for a working renderer.
            w->_renderer = nullptr;
            // SDL reads this hint while creating a window and expects the visual's id as a decimal
            // string.
            SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
            const bool made = makeWindow() && (w->_renderer = SDL_CreateRenderer(
                                                   w->_window, -1, accelerated)) != nullptr;
            // Cleared before the retry below, so that the replacement window gets SDL's own choice
            // of visual again.
            SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
            if (!made) {
                // The window may have been made and only its renderer have failed. It must be
                // destroyed here, since makeWindow overwrites the pointer.
                if (w->_window != nullptr) {
                    SDL_DestroyWindow(w->_window);
                }
                if (!makeWindow()) {
                    error = std::string("cannot open a window: ") + SDL_GetError();
                    return nullptr;
                }
                w->_renderer = SDL_CreateRenderer(w->_window, -1, accelerated);
            }
        }
        if (w->_renderer == nullptr && options.renderer == RendererChoice::Gpu) {
            error = std::string("cannot make a GPU renderer: ") + SDL_GetError();
            return nullptr;
        }
        if (w->_renderer == nullptr) {
            // Recorded only when a GPU renderer was wanted and failed under Auto, not when
            // software was chosen outright.
            w->_fallback = std::string("no GPU renderer (") + SDL_GetError() + ")";
        }
    }
    // Reached without a renderer in two cases: software was asked for, or Auto found no GPU
    // renderer.
    if (w->_renderer == nullptr) {
        w->_renderer = SDL_CreateRenderer(w->_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->_renderer == nullptr) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL's default for fills and lines ignores alpha; this makes translucent draw colours mix
    // with what lies beneath.
    SDL_SetRenderDrawBlendMode(w->_renderer, SDL_BLENDMODE_BLEND);
    if (!options.hidden) {
        SDL_ShowWindow(w->_window);
    }
    return w;
}

// Finds out by starting SDL's video subsystem and looking at which driver it settled on. SDL
// counts starts and stops, so a window already open is not disturbed by the stop here.
bool DesktopWindow::DisplayAvailable(std::string& why) {
#if defined(__linux__)
    // Without either variable (and no driver asked for) SDL's probes only print errors of
    // their own before falling back to a driver that draws nowhere.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr) {
        why = "DISPLAY and WAYLAND_DISPLAY are unset";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Taken while the subsystem still runs, as SDL names no driver after it stops. A null name
    // becomes an empty one and is rejected below.
    const std::string name = driver != nullptr ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL can start successfully with these drivers although nothing appears on a screen, so a
    // successful start alone proves no display.
    if (name.empty() || name == "offscreen" || name == "dummy") {
        why = "SDL's video driver is \"" + name + "\"";
        return false;
    }
    return true;
}

// The renderer goes before the window it draws in, and the subsystems last, matching the start in
// Open.
DesktopWindow::~DesktopWindow() {
    if (_renderer != nullptr) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string DesktopWindow::RendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(_renderer, &info) == 0 && info.name != nullptr ? info.name : "?";
}

// Uses widths alone: 540 points drawn as 1080 pixels give 2. A window reporting no width gives 1,
// which avoids a division by zero.
float DesktopWindow::PixelsPerPoint() const {
    int points = 0, ph = 0, pixels = 0, pxh = 0;
    SDL_GetWindowSize(_window, &points, &ph);
    SDL_GetRendererOutputSize(_renderer, &pixels, &pxh);
    return points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
}

void DesktopWindow::UpdateScreen(engine::Screen& screen) const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(_renderer, &width, &height);
    // The screen keeps its last real size rather than being given an empty one.
    if (width <= 0 || height <= 0) {
        return;  // minimised
    }
    screen.SetSize(width, height);  // a desktop window has no notch: all of it is safe
    float ddpi = 0.0f;
    // When SDL cannot tell the density, the screen's earlier value stays. Otherwise it is scaled
    // to the renderer's pixels: 96 at two pixels per point is passed on as 192.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f) {
        screen.SetDpi(ddpi * PixelsPerPoint());
    }
}

// Reads back the renderer's current picture, so it belongs after drawing and before presenting;
// once shown, the back buffer's content is undefined.
bool DesktopWindow::SavePng(const std::string& path, std::string& error) const {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(_renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        error = "cannot read the window's picture: " + std::string(SDL_GetError());
        return false;
    }
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (shot == nullptr) {
        error = "cannot read the window's picture: " + std::string(SDL_GetError());
        return false;
    }
    // The pixels are requested in the surface's own format and row pitch, so they land in it
    // without conversion.
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (!ok) {
        error = "cannot read the window's picture: " + std::string(SDL_GetError());
    } else if (IMG_SavePNG(shot, path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

// If the renderer cannot be made, the returned null drops t, whose destructor frees the surface.
std::unique_ptr<OffscreenTarget> OffscreenTarget::Open(int width, int height, std::string& error) {
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    t->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (t->_surface == nullptr) {
        error = std::string("cannot make an off-screen picture: ") + SDL_GetError();
        return nullptr;
    }
    t->_renderer = SDL_CreateSoftwareRenderer(t->_surface);
    if (t->_renderer == nullptr) {
        error = std::string("cannot draw off screen: ") + SDL_GetError();
        return nullptr;
    }
    return t;
}

// The renderer draws into the surface, so it must be destroyed first.
OffscreenTarget::~OffscreenTarget() {
    if (_renderer != nullptr) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
    }
}

// y counts from the bottom while surface rows run from the top: at height 960, y = 0 reads row
// 959. Positions outside the picture give transparent black.
SDL_Color OffscreenTarget::PixelAt(int x, int y) const {
    SDL_Color c{0, 0, 0, 0};
    const int row = _surface->h - 1 - y;
    if (x < 0 || x >= _surface->w || row < 0 || row >= _surface->h) {
        return c;
    }
    const auto* pixels = static_cast<const Uint8*>(_surface->pixels);
    Uint32 value = 0;
    // Rows are pitch bytes apart, which may be more than width times 4. Each pixel is 4 bytes,
    // copied into an integer for SDL_GetRGBA to split by the surface's format.
    SDL_memcpy(&value, pixels + row * _surface->pitch + x * 4, 4);
    SDL_GetRGBA(value, _surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool OffscreenTarget::SavePng(const std::string& path, std::string& error) const {
    // Opened here rather than by SDL_image, whose error names the file but not the reason.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // SDL_TRUE hands the file over to the stream, and the 1 below has SDL_image close that stream
    // whether or not writing succeeds. Only when no stream was made is the file still ours to
    // close.
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    if (out == nullptr || IMG_SavePNG_RW(_surface, out, 1) != 0) {
        if (out == nullptr) {
            std::fclose(file);
        }
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace platform::desktop
