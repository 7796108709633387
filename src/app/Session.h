#pragma once

namespace engine {
class Material;
class Runtime;
}  // namespace engine
namespace platform::desktop {
class Painter;
}

namespace app {

// What the app is running on top of the window until the screens take over: the scene it built
// and its overlay.
class Session {
public:
    virtual ~Session() = default;
    // Before each frame of dtSeconds (a bot plans its taps here).
    virtual void BeforeFrame(float /*dtSeconds*/) {}
    // After each frame (restart a lost level, ...).
    virtual void AfterFrame() {}
    virtual void DrawOverlay(platform::desktop::Painter& painter, engine::Runtime& runtime,
                             float framesPerSecond) = 0;
    // The sky material the renderer draws, if the session has one.
    [[nodiscard]] virtual const engine::Material* Sky() const { return nullptr; }
};

}  // namespace app
