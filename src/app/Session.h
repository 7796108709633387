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
    // Drawn over the screens each frame, when the session has one. A frame with an overlay is
    // drawn whole: what it draws is not followed.
    [[nodiscard]] virtual bool HasOverlay() const { return false; }
    virtual void DrawOverlay(platform::desktop::Painter& /*painter*/, engine::Runtime& /*runtime*/,
                             float /*framesPerSecond*/) {}
    // The sky material the renderer draws, if the session has one.
    [[nodiscard]] virtual const engine::Material* Sky() const { return nullptr; }
};

}  // namespace app
