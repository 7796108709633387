#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/UIDrawItem.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/ScreenEffects.h"

namespace engine {
class Camera;
class Material;
class SpriteRenderer;
}  // namespace engine

namespace platform::desktop {

// Draws a frame of the runtime on an SDL renderer (a window's, or a software one on a surface
// for headless screenshots): the sky, the world's sprites through the main camera back to front,
// then the UI canvases (images with fill, text, and the widgets made of them) and the
// overlays, with the screen effects applied. Knows the engine, never the game.
class SdlRenderer final : public engine::FrameRenderer {
public:
    using Overlay = std::function<void(Painter& painter, engine::Runtime& runtime)>;

    SdlRenderer(SDL_Renderer* renderer, std::string fontPath);

    void Render(engine::Runtime& runtime) override;

    // Drawn after the world, in the order added (the UI, then debug text).
    void AddOverlay(Overlay overlay) { _overlays.push_back(std::move(overlay)); }
    // The sky when no sky material is set.
    void SetSky(engine::Color bottom, engine::Color top) {
        _skyBottom = bottom;
        _skyTop = top;
    }
    // The scene's sky material, read every frame so a cross-fade that rewrites it shows:
    // colours "_HorizonColor" (bottom edge) and "_TopColor", float "_EnableStars" (0 to 1).
    // Missing properties keep the plain sky's. nullptr: the plain sky.
    void SetSkyMaterial(const engine::Material* sky) { _skyMaterial = sky; }
    [[nodiscard]] ScreenEffects& Effects() { return _effects; }
    [[nodiscard]] Painter& GetPainter() { return _painter; }
    // Whether Render presents (a window) or leaves the picture for a read-back (headless).
    void SetPresent(bool present) { _present = present; }

private:
    struct DrawItem {
        engine::SpriteRenderer* sprite;
        float depth;
    };
    void DrawSky(float width, float height);
    void DrawSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite);
    void DrawParticles(engine::Runtime& runtime, const engine::Camera& camera);
    void DrawUI(engine::Runtime& runtime);
    void DrawImage(const engine::UIDrawItem& item);
    void DrawText(const engine::UIDrawItem& item);

    SDL_Renderer* _renderer;
    Painter _painter;
    ScreenEffects _effects;
    std::vector<Overlay> _overlays;
    std::vector<DrawItem> _items;
    std::vector<engine::UIDrawItem> _uiItems;
    engine::Color _skyBottom{0.55f, 0.80f, 0.95f, 1.0f};
    engine::Color _skyTop{0.20f, 0.45f, 0.80f, 1.0f};
    const engine::Material* _skyMaterial = nullptr;
    bool _present = true;
};

}  // namespace platform::desktop
