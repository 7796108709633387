#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Runtime.h"
#include "engine/ui/UIDrawItem.h"
#include "platform/desktop/BackBuffer.h"
#include "platform/desktop/FrameDamage.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/ScreenCopy.h"
#include "platform/desktop/ScreenEffects.h"
#include "platform/desktop/SpriteAtlas.h"
#include "platform/desktop/TileCover.h"

namespace engine {
class Camera;
class RenderTexture;
class Material;
class Screen;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace platform::desktop {

// Draws a frame of the runtime on an SDL renderer (a window's, or a software one on a surface
// for headless screenshots): first every camera with a target texture into it, then the sky, the
// world through the main camera (and any other camera without a target) back to front, then
// the UI canvases (images with fill, raw images showing render textures, text, and the widgets
// made of them) and the overlays, with the screen effects applied. A camera draws the objects
// its culling mask holds. Sprites and images with a sprite name draw that art from the sprite
// atlas; the renderer never guesses a look from a name. On the software renderer, whose screen
// keeps its pixels, a frame draws only where it differs from the last (FrameDamage), exactly as
// drawn whole. Knows the engine, never the game.
class SdlRenderer final : public engine::FrameRenderer {
public:
    using Overlay = std::function<void(Painter& painter, engine::Runtime& runtime)>;

    SdlRenderer(SDL_Renderer* renderer, FontFiles fonts);
    SdlRenderer(SDL_Renderer* renderer, std::string bodyFontPath)
        : SdlRenderer(renderer, FontFiles{std::move(bodyFontPath), {}}) {}
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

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
    // Where the art is read from: <directory>/<sprite name>.svg. Drops what was read before.
    void SetArtDirectory(std::string directory);
    [[nodiscard]] SpriteAtlas& Atlas() { return *_atlas; }
    // The surface the software renderer draws the screen on: a headless target's own, or the
    // window's (SDL_GetWindowSurface, asked each frame: it changes on resize). The large copies
    // and fills then go straight onto it. nullptr (a GPU): through SDL alone.
    void SetScreenSurface(SDL_Surface* surface) { _painter.SetScreenSurface(surface); }
    // Whether Render presents (a window) or leaves the picture for a read-back (headless).
    void SetPresent(bool present) { _present = present; }
    // The pixels behind a render texture (made at its size, remade when it changes); nullptr
    // when the device cannot make them.
    [[nodiscard]] SDL_Texture* TextureOf(const engine::RenderTexture& texture);
    // SDL calls that draw (geometry, copies, fills, clears), the painter's too, so far.
    [[nodiscard]] std::uint64_t DrawCalls() const { return _drawCalls + _painter.DrawCalls(); }
    // Whether a frame draws only where it differs from the last (on by default), where the
    // screen keeps its pixels between frames; off, every frame is drawn whole.
    void SetPartialRedraw(bool on) {
        _partialRedraw = on;
        _damage.Forget();
    }
    // What keeps the screen's pixels between frames, so a frame may draw only where it
    // changed: "software", a GPU's "buffer age" or its buffer "kept over a swap"; "none"
    // where every frame is drawn whole.
    [[nodiscard]] const char* PartialRedrawBy() const {
        return _software ? "software" : _backBuffer.Known() ? _backBuffer.Describe() : "none";
    }
    // Whether the screen can keep its pixels between frames, so a frame may draw partially.
    [[nodiscard]] bool ScreenKept() const { return _software || _backBuffer.Known(); }
    // Screen pixels drawn so far (a frame drawn whole counts them all).
    [[nodiscard]] std::uint64_t PixelsDrawn() const { return _pixelsDrawn; }
    // Frames so far that moved a scroll view's pixels instead of drawing them again.
    [[nodiscard]] std::uint64_t FramesMoved() const { return _framesMoved; }

private:
    struct DrawItem {
        engine::SpriteRenderer* sprite;
        float depth;
        std::size_t order;  // registration order: the tie-break, so the sort is stable
    };
    // The pixels of one render texture; `premultiplied`: its colours are already times alpha
    // and it is shown with a blend that knows it.
    struct Target {
        std::uint64_t id = 0;
        int width = 0;
        int height = 0;
        SDL_Texture* texture = nullptr;
        bool premultiplied = false;
        bool failed = false;
        std::uint64_t lastUsedFrame = 0;
        // Cleared to clear: outside `drawn` every pixel is `cleared`, so a clear and a show
        // touch only what was drawn since.
        bool sparse = false;
        SDL_Color cleared{0, 0, 0, 0};
        Damage drawn;
        // The software renderer's copy of `drawn`, read back after each draw: drawn over clear
        // with the standard blend, its colours are already times alpha, so pixman shows it as
        // a GPU's premultiplied blend does (SDL's blend would multiply them again: dark rims).
        PixelImage pixels;
        bool pixelsValid = false;
        bool pixelsClear = false;           // `pixels` are clear outside `drawn`
        bool textureBehind = false;         // drawn into `pixels` alone: the texture holds older
        std::uint64_t throughSdlUntil = 0;  // frame: SDL draws it until then
        // `pixels` at the target's size (made again when it changed); false when refused.
        bool SizePixels() {
            return (pixels.Width() == width && pixels.Height() == height) ||
                   pixels.Allocate(PIXMAN_a8r8g8b8, width, height);
        }
        // f(part) for each rect of `drawn` cut to the target; false from f stops it, and then
        // this returns false.
        template <typename F>
        bool ForEachDrawn(F f) const {
            const SDL_Rect bounds{0, 0, width, height};
            for (const SDL_Rect& r : drawn.Rects()) {
                SDL_Rect part;
                if (SDL_IntersectRect(&r, &bounds, &part) == SDL_TRUE && !f(part)) {
                    return false;
                }
            }
            return true;
        }
    };
    // A text's lines laid out, kept while its string, size, scale and face hold.
    struct TextLayout {
        const engine::Text* owner = nullptr;
        std::uint64_t lastFrame = 0;
        std::string text;
        float size = 0.0f;
        float scale = 0.0f;
        engine::Font font = engine::Font::Body;
        bool richText = false;
        float lineHeight = 0.0f;
        std::size_t lines = 0;
        std::vector<GlyphRun> runs;  // grown, never shrunk: the first `lines` are this text's
    };
    TextLayout& LayoutOf(const engine::Text& text, float size, float scale);
    // Where a text's lines start: the pen's x, the first line's top, all y up.
    struct TextPlace {
        float x = 0.0f;
        float top = 0.0f;
        float lineHeight = 0.0f;
        TextAlign align = TextAlign::Left;
    };
    [[nodiscard]] static TextPlace PlaceText(const engine::UIDrawItem& item,
                                             const TextLayout& layout);
    Target* TargetOf(const engine::RenderTexture& texture);
    // Reads back what the target's camera just drew, for the software renderer's pixman path.
    void KeepPixels(Target& target);
    // The software renderer draws a layer over clear (the notes) with pixman straight into its
    // CPU pixels, where SDL blends into its texture pixel by pixel and the pixels are read
    // back; false when it cannot (no screen surface, a layer not over clear, something only SDL
    // draws), and SDL draws it.
    bool DrawIntoPixels(engine::Runtime& runtime, const engine::Camera& camera, Target& target,
                        engine::Vector2 shake);
    // Before SDL shows a layer drawn into its pixels alone: the texture takes them.
    void ShowPixelsInTexture(Target& target);
    void DrawIntoTarget(engine::Runtime& runtime, const engine::Camera& camera,
                        engine::Vector2 shake);
    void DrawWorld(engine::Runtime& runtime, const engine::Camera& camera);
    // The sprites the camera draws, back to front, into `into`.
    void CollectWorld(engine::Runtime& runtime, const engine::Camera& camera,
                      std::vector<DrawItem>& into);
    void CollectWorld(engine::Runtime& runtime, const engine::Camera& camera) {
        CollectWorld(runtime, camera, _items);
    }
    // The camera whose render texture one raw image shows as it is (see Straight), and what
    // it draws, into _straight; none when no camera's is.
    void FindStraight(engine::Runtime& runtime, int width, int height);
    // The straight camera's sprites and particles, at its raw image's place in the UI.
    void DrawStraight();
    // _items from `first` on, then the particles.
    // `still`: the still layer stands in for its sprites.
    void DrawWorldFrom(engine::Runtime& runtime, const engine::Camera& camera, std::size_t first,
                       bool still = false);
    // What a sprite's drawing depends on: where it lands on screen, its look, which it is.
    // `bounds`: where it lands, pixels with y down, with room for its soft edge.
    [[nodiscard]] std::uint64_t Signature(const engine::Camera& camera,
                                          const engine::SpriteRenderer& sprite, float& area,
                                          SDL_Rect& bounds) const;
    void ReleaseUnusedTargets();
    void DrawRawImage(const engine::UIDrawItem& item);
    // The sky's colours this frame (the material's, else the plain sky's) and its stars (0 to 1).
    void SkyLook(engine::Color& bottom, engine::Color& top, float& stars) const;
    // Redraws the background (the sky and the sprites at the back of _items that have held
    // still for a while) when its look, its sprites or the screen's size changed; `camera`
    // nullptr: the sky alone.
    void UpdateBackground(int width, int height, const engine::Camera* camera);
    // The gradient and stars straight onto the current target, over `area` (pixels, y down).
    void PaintSky(const SDL_Rect& area, int targetHeight, float stars);
    // The background (moved by the world's shake), else the sky painted.
    void DrawSky(float height, engine::Vector2 shake);
    void DrawSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite);
    void DrawNamedSprite(const engine::Camera& camera, const engine::SpriteRenderer& sprite);
    // Rasterises the art of every sprite of the loaded scenes, shown or not, whenever the
    // scenes' objects or the target size change: a pooled object's first showing is then a
    // frame like any other.
    void PrewarmScene(engine::Runtime& runtime, const engine::Camera& camera);
    void PrewarmDrawnScales(const engine::Camera& camera, const engine::SpriteRenderer& sprite);
    void DrawParticles(engine::Runtime& runtime, const engine::Camera& camera);
    static constexpr std::size_t kNoCover = static_cast<std::size_t>(-1);
    // The index of the UI item that hides all before it, or kNoCover.
    std::size_t OpaqueCover(int width, int height) const;
    void DrawUI(std::size_t from);
    // Marks what this frame draws on the screen (see FrameDamage); true when only the damage
    // need be drawn, over the last frame's pixels.
    bool PlanDamage(engine::Runtime& runtime, const engine::Camera* main, bool mainOnScreen,
                    std::size_t cover, int age);
    void MarkSky();
    void MarkParticles(engine::Runtime& runtime, const engine::Camera& camera);
    // Each live particle the camera sees: f(centre, radius (pixels, y up), colour, bounds).
    template <typename F>
    void ForEachParticle(engine::Runtime& runtime, const engine::Camera& camera, F f);
    void MarkUI(std::size_t from);
    // What the straight camera draws, inside its image's rect.
    void MarkStraight();
    // Whether a rect of the screen's pixels can be moved as they are, and moving it: the
    // pixels of `to` less `by` into `to`.
    [[nodiscard]] bool CanMoveScreen() const;
    bool MoveScreen(const SDL_Rect& to, SDL_Point by);
    // Where a raw image shows a render texture that a camera draws: changing every frame.
    void MarkShownTarget(const engine::UIDrawItem& item, const SDL_Rect& bounds);
    // The sky, the world, the bars, the UI and the overlays; only inside `clip` when given.
    void DrawScreen(engine::Runtime& runtime, const engine::Camera* main, bool mainOnScreen,
                    std::size_t cover, const SDL_Rect* clip);
    // Sets SDL's clip to `rect` (nullptr: none) within this pass's; kept to be set again.
    void SetClip(const SDL_Rect* rect);
    // Whether something drawn within `bounds` shows in this pass.
    [[nodiscard]] bool InPass(const SDL_Rect& bounds) const;
    // Where a UI text's glyphs land, pixels with y down.
    SDL_Rect TextBounds(const engine::UIDrawItem& item);
    void DrawImage(const engine::UIDrawItem& item);
    void DrawText(const engine::UIDrawItem& item);
    // Art over a quad (lower left, upper left, upper right, lower right), stretched; `crop` is
    // the part of the art shown, in fractions of it (y down).
    void DrawArt(const SpriteAtlas::Art* art, const std::array<engine::Vector2, 4>& quad,
                 engine::Color color, SDL_FRect crop = {0, 0, 1, 1});
    // Nine-sliced art over a quad: the borders `pxPerUnit` pixels per unit of the art, shrunk
    // to fit, the edges and middle stretched.
    void DrawSliced(const SpriteAtlas::Art& art, const std::array<engine::Vector2, 4>& quad,
                    float pxPerUnit, engine::Color color);

    SDL_Renderer* _renderer;
    Painter _painter;
    std::unique_ptr<SpriteAtlas> _atlas;
    ScreenEffects _effects;
    std::vector<Overlay> _overlays;
    std::vector<DrawItem> _items;
    std::vector<engine::UIDrawItem> _uiItems;
    std::vector<Target> _targets;
    SDL_BlendMode _premultipliedBlend;
    std::uint64_t _frame = 0;
    std::vector<engine::SpriteRenderer*> _prewarmSprites;
    std::vector<engine::Text*> _prewarmTexts;
    std::vector<std::pair<int, int>> _warmFaces;  // font and size laid out once
    GlyphRun _prewarmRun;
    std::array<std::size_t, 4> _prewarmed{};
    bool _prewarming = false;  // the draws only make rasters
    engine::Color _skyBottom{0.55f, 0.80f, 0.95f, 1.0f};
    engine::Color _skyTop{0.20f, 0.45f, 0.80f, 1.0f};
    const engine::Material* _skyMaterial = nullptr;
    // The sky and the world's still back layers (rails, band) drawn once, copied opaque each
    // frame until something in it changes (a sky cross-fade redraws it every frame it moves).
    struct Background {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::array<float, 7> look{};
        SDL_Rect sky{};  // where the sky was painted: the world's viewport
        bool valid = false;
        bool failed = false;
        std::vector<std::uint64_t> drawn;  // signatures of the sprites in it, in order
    };
    Background _background;
    // A camera whose render texture one raw image shows as it is: the screen's size, upright,
    // pixel for pixel, untinted, unmasked, over clear (the notes under the HUD). It draws
    // straight onto the screen at the image's place in the UI, inside its rect: the same
    // picture (the texture holds colours times alpha, shown with the blend that knows it),
    // without the texture's clear and the pass that shows it, each a fill of its drawn parts.
    struct Straight {
        const engine::Camera* camera = nullptr;  // none this frame
        std::size_t uiItem = 0;                  // the raw image, in _uiItems
        SDL_Rect clip{};                         // its rect on the screen, within the viewport
        std::vector<DrawItem> items;             // the camera's sprites, back to front
        std::vector<SDL_Rect> bounds;            // and where each lands
        std::vector<std::uint64_t> signatures;   // and what each depends on
        engine::Runtime* runtime = nullptr;      // its particles' effects
    };
    Straight _straight;
    // The longest run of _items past the background that has held still (the rails and band
    // over a dancing plant), drawn alone over clear and shown in its place only where it has
    // pixels: an unscaled copy, where drawing the art is a scaled one. The software renderer
    // has no premultiplied blend, so there the layer's colours are divided back by their alpha
    // into `shown`; a GPU shows `texture` with the premultiplied blend, its rects one batch.
    struct StillLayer {
        SDL_Texture* texture = nullptr;
        SDL_Texture* shown = nullptr;
        int width = 0;
        int height = 0;
        bool valid = false;
        bool failed = false;
        std::size_t first = 0;              // in _items
        float area = 0.0f;                  // the screen its sprites' rects cover, about
        std::vector<std::uint64_t> drawn;   // signatures of the sprites in it, in order
        TileCover touched;                  // the tiles its sprites drew over: read back
        TileCover inked;                    // those with a pixel that is not clear: shown
        std::vector<std::uint32_t> pixels;  // the layer times alpha, read back or drawn
        bool shownStale = false;            // `shown` is not yet what `pixels` hold
        std::vector<std::uint32_t> row;     // one row of it divided by alpha, for SDL
        PixelImage direct;                  // `pixels` for pixman
        std::vector<SDL_Vertex> vertices;   // a GPU's batch of the shown rects
        std::vector<int> indices;
    };
    StillLayer _still;
    // The sky in bands of rows where frames may draw partially, each drawn with the look it
    // last took: while the sky blends, a band takes the new look once it is a level off, a few
    // bands a frame (one much further behind at once), so a frame draws a few bands again
    // rather than the whole screen; alike whether or not frames draw only what changed. A GPU
    // whose frames are drawn whole draws the look of now.
    int _skyBand = 16;  // rows
    struct SkyBands {
        struct Look {
            engine::Color bottom;
            engine::Color top;
            bool operator==(const Look&) const = default;
        };
        std::vector<Look> looks;  // from the top
        SDL_Rect area{};
        float stars = -1.0f;
    };
    SkyBands _sky;
    void HoldSky();
    // The band's gradient at t, from the top (0) to the bottom edge (1).
    [[nodiscard]] static SDL_Color SkyColor(const SkyBands::Look& look, float t);
    bool _stillShown = false;  // this frame's world shows the still layer
    engine::Vector2 _shake;    // this frame's, of the world
    // Keeps the still layer to this frame's sprites; false when there is none to show.
    bool UpdateStill(int width, int height, const engine::Camera& camera);
    void DrawStill(engine::Vector2 shake);
    // The layer's sprites drawn by pixman straight into its pixels (the software renderer);
    // false when that cannot be, or SDL had to draw some of them.
    bool DrawStillIntoPixels(const engine::Camera& camera, std::size_t first, std::size_t count);
    // The layer's pixels as pixman's (`_still.direct`); false when they are not the layer's
    // size.
    bool StillForPixman();
    // The pixels into the texture SDL shows them from, when they changed since.
    void UploadStill();
    std::vector<std::uint64_t> _signatures;   // of this frame's _items
    std::vector<float> _areas;                // of this frame's _items on screen, in pixels
    std::vector<std::uint64_t> _previous;     // of the last frame's
    std::vector<std::uint32_t> _steady;       // frames each place of _items has not changed
    std::size_t _backgroundItems = 0;         // _items drawn by the background this frame
    const engine::Screen* _screen = nullptr;  // of the frame being drawn
    std::array<float, 7> _lastLook{};
    std::uint32_t _lookSteady = 0;  // frames the sky's look has held
    bool _software = false;         // SDL's software renderer: fills beat geometry there
    // The art the painter's exact-size copies were made from.
    std::int64_t _copiedGeneration = 0;
    const SpriteAtlas* _copiedAtlas = nullptr;
    std::vector<TextLayout> _texts;
    // The main camera's viewport this frame, pixels with y down; the bars lie outside it.
    SDL_Rect _worldRect{};
    std::uint64_t _drawCalls = 0;
    bool _present = true;

    FrameDamage _damage;
    bool _partialRedraw = true;
    BackBuffer _backBuffer;  // a GPU window's: whether its pixels outlive a swap
    ScreenCopy _screenCopy;  // and how they are moved
    std::uint64_t _pixelsDrawn = 0;
    std::uint64_t _framesMoved = 0;
    std::vector<SDL_Rect> _itemBounds;     // of _items, this frame
    std::vector<SDL_Rect> _uiBounds;       // of _uiItems, this frame
    std::uint64_t _backgroundVersion = 0;  // bumped each time the background is drawn
    std::uint64_t _stillVersion = 0;       // and the still layer
    bool _passClipped = false;             // this pass draws only inside _passClip
    SDL_Rect _passClip{};
    bool _clipSet = false;  // SDL's clip now, within the pass's
    SDL_Rect _clip{};
};

}  // namespace platform::desktop
