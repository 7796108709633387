#pragma once

#include <SDL.h>
#include <pixman.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform::desktop {

// Whether SDL draws with its software renderer there: the CPU paths apply only then.
bool IsSoftwareRenderer(SDL_Renderer* renderer);
// Whether `rect` lies wholly on a `width`x`height` screen.
inline bool Within(const SDL_Rect& rect, int width, int height) {
    return rect.x >= 0 && rect.y >= 0 && rect.w >= 0 && rect.h >= 0 && rect.x + rect.w <= width &&
           rect.y + rect.h <= height;
}

// Turned art is drawn four pixels at a time where the CPU has AVX2, else two; false keeps it to
// two, so a test can hold the one to the other. Whether four are drawn now.
bool DrawTurnedArtWide(bool wide);

// Pixels kept on the CPU for pixman: premultiplied ARGB (a8r8g8b8) or alpha alone (a8), in
// storage of their own or borrowed. Two pixman views share the bits, one drawn at its size and
// one through a scale: pixman frees a transform that is set to the identity, so switching one
// view between the two would allocate on every draw.
class PixelImage {
public:
    PixelImage() = default;
    ~PixelImage();
    PixelImage(PixelImage&& other) noexcept;
    PixelImage& operator=(PixelImage&& other) noexcept;
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    // Storage of its own, all clear; false (and empty) when pixman refuses it.
    bool Allocate(pixman_format_code_t format, int width, int height);
    // Views of pixels owned elsewhere, which must outlive them; made again only when the
    // pixels move or change size.
    bool Borrow(pixman_format_code_t format, int width, int height, void* bits, int strideBytes);
    void Reset();

    [[nodiscard]] bool Valid() const { return _plain != nullptr; }
    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] int Height() const { return _height; }
    [[nodiscard]] pixman_format_code_t Format() const { return _format; }
    [[nodiscard]] std::uint8_t* Row(int y) const {
        return _bits + static_cast<std::ptrdiff_t>(y) * _stride;
    }
    [[nodiscard]] pixman_image_t* Plain() const { return _plain; }
    [[nodiscard]] pixman_image_t* Scaled() const { return _scaled; }
    [[nodiscard]] int Stride() const { return _stride; }

    // ARGB rows as SDL keeps them (colours not times alpha) into `at`, premultiplied; an a8
    // image takes their alpha alone.
    void Store(SDL_Rect at, const void* argb, int pitch);

private:
    bool MakeViews(pixman_format_code_t format, int width, int height, void* bits, int stride);

    std::vector<std::uint32_t> _storage;
    std::uint8_t* _bits = nullptr;
    int _width = 0;
    int _height = 0;
    int _stride = 0;
    pixman_format_code_t _format = PIXMAN_a8r8g8b8;
    pixman_image_t* _plain = nullptr;
    pixman_image_t* _scaled = nullptr;
};

// The software renderer's screen written straight with pixman, whose SIMD paths blend,
// fill, tint and scale several times faster than SDL's pixel-at-a-time blits. Only while SDL
// draws on that surface (no render target), after SDL has drawn what it was given, inside the
// renderer's clip rect. A texture whose pixels are kept on the CPU carries them as its user
// data (PixelsOf).
class SurfaceCompositor {
public:
    explicit SurfaceCompositor(SDL_Renderer* renderer);
    ~SurfaceCompositor();
    SurfaceCompositor(const SurfaceCompositor&) = delete;
    SurfaceCompositor& operator=(const SurfaceCompositor&) = delete;

    // The surface the renderer draws the screen on; nullptr (a GPU, or none known) turns the
    // direct path off. A surface of another size than the renderer's output or of a format
    // other than 32-bit RGB is not used.
    void SetSurface(SDL_Surface* surface);
    // Whether drawing now lands on the surface (or the pixels drawn into).
    [[nodiscard]] bool Ready() const;
    // From now on draws go into `pixels` (premultiplied ARGB, no larger than the surface)
    // instead, inside `clip`, whatever SDL draws on; nullptr: onto the surface again. False
    // (and nothing changed) when there is no surface or the pixels cannot take them.
    bool DrawInto(const PixelImage* pixels, SDL_Rect clip);
    // Whether there is a surface at all, whatever is drawn on now.
    [[nodiscard]] bool HasSurface() const { return _screen != nullptr; }
    [[nodiscard]] const SDL_Surface* Surface() const { return _surface; }

    // These assume Ready(), and first draw what SDL was given. A fill of a straight colour,
    // unblended when opaque.
    void Fill(SDL_Rect to, SDL_Color color);
    // The pixels of `to` less `by` into `to`, as they are (a scrolled list). False when it
    // cannot (no surface, drawing into other pixels, or either rect beyond the screen).
    bool Move(SDL_Rect to, SDL_Point by);
    // `source` of a premultiplied image over `to`, bilinear when the sizes differ, each colour
    // times the tint's (straight) and alpha times its alpha, as SDL's colour and alpha mods.
    void Over(const PixelImage& image, SDL_Rect source, SDL_Rect to,
              SDL_Color tint = {255, 255, 255, 255});
    // `source` of a premultiplied image stretched and tinted as Over draws it, written into
    // `into` (its size, premultiplied) instead of blended: Over of that is Over of the source.
    // False when it cannot.
    bool Render(const PixelImage& image, SDL_Rect source, SDL_Color tint, const PixelImage& into);
    // A soft dot of one colour as Over: whole out to `core` pixels from `centre` (y down),
    // fading linearly to clear at `outer`, each pixel by the distance of its centre, as a GPU
    // shades the painter's fan of the same dot.
    void SoftDot(SDL_FPoint centre, float core, float outer, SDL_Color color);
    // A convex polygon of one colour (corners in pixels, y down, either winding, at most
    // kConvexCorners) as Over, its edges feathered as the painter's rims are: whole half a
    // pixel inside an edge, nothing half a pixel outside, linear between. False (nothing drawn)
    // when it is not convex or has too many corners.
    static constexpr std::size_t kConvexCorners = 8;
    bool FillConvex(std::span<const SDL_FPoint> corners, SDL_Color color);
    // Premultiplied art over a parallelogram (rotated art): `corners` on the screen and the
    // texels they show, in order around it, bilinear, tinted as Over. False (nothing drawn)
    // when the corners are no parallelogram.
    bool OverTurned(const PixelImage& image, const std::array<SDL_FPoint, 4>& corners,
                    const std::array<SDL_FPoint, 4>& texels, SDL_Color tint);
    // A band fading from `color` (straight) at one edge to clear at the other, linearly: the
    // edge is the band's left (side 0), right (1), bottom (2) or top (3). SDL's software
    // triangles blend such a gradient several times slower.
    void Glow(SDL_Rect band, SDL_Color color, int side);
    // `color` (straight) through the coverage of an a8 image, at its size.
    void Tint(const PixelImage& coverage, SDL_Rect source, SDL_Rect to, SDL_Color color);
    // `color` (straight) through the coverage of an a8 image stretched over `to` (in
    // fractional pixels), bilinear, clear beyond it.
    void TintStretched(const PixelImage& coverage, SDL_FRect to, SDL_Color color);
    // `source` of it alone (a glyph of a page) so, clear beyond the source.
    void TintStretched(const PixelImage& coverage, SDL_Rect source, SDL_FRect to, SDL_Color color);

    // The CPU pixels a texture carries, or nullptr.
    [[nodiscard]] static const PixelImage* PixelsOf(SDL_Texture* texture);
    static void Attach(SDL_Texture* texture, const PixelImage* pixels);

private:
    // A rect of an image as an image of its own whose edges repeat outwards, so a stretch of
    // it reads nothing beyond it, as SDL's stretch clamps to its source rect (a nine-slice's
    // middle would otherwise take in its border); or clear beyond it, for turned art. Kept
    // while drawn; made on first use.
    struct View {
        const std::uint8_t* bits = nullptr;
        int stride = 0;
        SDL_Rect from{};
        pixman_repeat_t repeat = PIXMAN_REPEAT_PAD;
        pixman_image_t* image = nullptr;
        std::uint64_t lastUse = 0;
    };
    static constexpr std::size_t kViews = 96;
    pixman_image_t* ViewOf(const PixelImage& image, SDL_Rect from,
                           pixman_repeat_t repeat = PIXMAN_REPEAT_PAD);
    // The image (premultiplied) through `transform`, from screen to its pixels, over `part`.
    void Blend(pixman_image_t* from, SDL_Rect part, int fromX, int fromY, SDL_Color tint);

    // `source` of an a8 image through `scale` (screen to its pixels) over `part`, into
    // `_stretched` from its top left, exactly as pixman's bilinear path samples it: its fast
    // paths then tint it, where its general path costs several times more a pixel. False
    // when it does not fit.
    bool Stretch(const PixelImage& coverage, SDL_Rect source, const pixman_transform_t& scale,
                 SDL_Rect part);

    // `to` cut to the surface and the clip rect; false when nothing is left. Flushes SDL.
    bool Clip(SDL_Rect to, SDL_Rect& part) const;
    void SetSolid(SDL_Color color);

    SDL_Renderer* _renderer;
    // The surface's while drawing into other pixels.
    struct Saved {
        pixman_image_t* screen = nullptr;
        void* pixels = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
    };
    Saved _saved;
    bool _into = false;
    SDL_Rect _intoClip{};
    SDL_Surface* _surface = nullptr;
    void* _pixels = nullptr;
    int _width = 0;
    int _height = 0;
    int _pitch = 0;
    pixman_image_t* _screen = nullptr;
    // One-pixel repeating images: pixman reads their pixel at every composite, so a new
    // colour is a store, not a new image.
    std::uint32_t _solidBits = 0;
    std::uint32_t _alphaBits = 0;
    std::uint32_t _tintBits = 0;
    pixman_image_t* _solid = nullptr;
    pixman_image_t* _alpha = nullptr;
    pixman_image_t* _tint = nullptr;  // component alpha: each colour its own factor
    // A coloured tint is the image IN the tint here first, then blended: pixman's one-step
    // component-alpha blend would let each colour's tint into how much of the screen shows.
    PixelImage _tinted;
    static constexpr int kStretchedSide = 1024;
    struct Column {
        int left;
        int right;
        std::uint32_t leftWeight;
        std::uint32_t rightWeight;
    };
    PixelImage _stretched;  // a8, kStretchedSide x half that; a stretched glyph's coverage
    std::vector<Column> _columns;
    std::vector<std::uint8_t> _clearRow;  // a row beyond the image
    std::array<View, kViews> _views{};
    std::uint64_t _uses = 0;
};

}  // namespace platform::desktop
