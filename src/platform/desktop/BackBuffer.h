#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::desktop {

// What a GPU window's back buffer holds when a frame begins. A buffer once shown holds nothing
// defined unless its surface says otherwise: its buffer age (how many frames ago its pixels
// were drawn, EGL's or GLX's), or a surface that keeps its pixels over a swap (EGL's preserved
// swap behaviour, a GLX visual that swaps by copying). Only then may a frame draw just where
// it changed; elsewhere (other systems, other surfaces) every frame is drawn whole.
class BackBuffer {
public:
    // The surface SDL's GL renderer draws on in `window`, its context current (as it is once
    // the renderer is made). An EGL surface without buffer age is asked to keep its pixels
    // where it can.
    static BackBuffer Of(SDL_Window* window);
    // Through GLX, when the window's visual neither has buffer age nor swaps by copying: the
    // X visual like it in all else that does, for the window to be made again with. 0 when
    // there is none or none is needed.
    static unsigned long CopyingVisual(SDL_Window* window);

    // 0: nothing known (draw the frame whole). 1: the last frame shown, N: the one N frames
    // before this. Asked once a frame, before drawing.
    [[nodiscard]] int Age() const;
    // Whether Age can ever be other than 0.
    [[nodiscard]] bool Known() const { return _mode != Mode::Unknown; }
    // How it is known: "buffer age", "kept over a swap" or "unknown".
    [[nodiscard]] const char* Describe() const;

private:
    enum class Mode { Unknown, BufferAge, Kept };

    // Through EGL: false when SDL draws through none.
    bool AskEgl();
    void AskGlx(SDL_Window* window);

    // The surface now current (another window's says nothing of this one's), and its age.
    [[nodiscard]] std::uintptr_t CurrentSurface() const;
    [[nodiscard]] int QueriedAge() const;

    Mode _mode = Mode::Unknown;
    bool _egl = false;
    void* _display = nullptr;
    std::uintptr_t _surface = 0;  // an EGL surface or a GLX drawable
    void* _query = nullptr;       // eglQuerySurface or glXQueryDrawable
    void* _current = nullptr;     // eglGetCurrentSurface or glXGetCurrentDrawable
};

}  // namespace platform::desktop
