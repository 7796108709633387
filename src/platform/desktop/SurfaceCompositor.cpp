#include "platform/desktop/SurfaceCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::desktop {

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

namespace {

std::uint32_t Premultiplied(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    auto times = [a](std::uint32_t c) {
        const std::uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (times((argb >> 16) & 0xff) << 16) | (times((argb >> 8) & 0xff) << 8) |
           times(argb & 0xff);
}

std::uint32_t Premultiplied(SDL_Color c) {
    return Premultiplied((static_cast<std::uint32_t>(c.a) << 24) |
                         (static_cast<std::uint32_t>(c.r) << 16) |
                         (static_cast<std::uint32_t>(c.g) << 8) | c.b);
}

// An alpha of 0..255 as a float to a level: none below half a level, else rounded.
std::uint32_t Level(float a) {
    return a > 0.5f ? static_cast<std::uint32_t>(a + 0.5f) : 0u;
}

// Far off the screen (or not a number): nowhere to draw, and beyond what an int holds.
bool Far(float v) {
    return !(std::fabs(v) < 1e6f);
}

// A colour (straight) at an alpha of 0..255 over premultiplied pixels, two channels in each
// half of a word; every channel is (source * alpha + pixel * (255 - alpha)) / 255, rounded.
struct SolidOver {
    explicit SolidOver(SDL_Color c)
        : rb((static_cast<std::uint32_t>(c.r) << 16) | c.b), ag((255u << 16) | c.g) {}
    void Blend(std::uint32_t& pixel, std::uint32_t alpha) const {
        const std::uint32_t keep = 255 - alpha;
        std::uint32_t low = (pixel & 0x00ff00ffu) * keep + rb * alpha + 0x00800080u;
        low = ((low + ((low >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        std::uint32_t high = ((pixel >> 8) & 0x00ff00ffu) * keep + ag * alpha + 0x00800080u;
        high = (high + ((high >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        pixel = low | high;
    }
    std::uint32_t rb;
    std::uint32_t ag;
};

#if defined(__SSE2__)
// SolidOver four pixels at a time, to the bit: `alphas` four int32s, `source` the colour's
// b g r 255 twice in 16 bits.
void BlendFour(std::uint32_t* pixels, __m128i alphas, __m128i source) {
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xffff) {
        return;
    }
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128);
    auto blend = [&](__m128i two, __m128i a) {  // two pixels, each alpha four times
        const __m128i x = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(source, a), _mm_mullo_epi16(two, _mm_sub_epi16(c255, a))),
            c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i a16 = _mm_packs_epi32(alphas, alphas);  // a0 a1 a2 a3, twice
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);   // a0 a0 a1 a1 a2 a2 a3 a3
    auto* at = reinterpret_cast<__m128i*>(pixels);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i low = blend(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i high = blend(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs));
    _mm_storeu_si128(at, _mm_packus_epi16(low, high));
}

__m128i SourceOf(SDL_Color c) {
    return _mm_setr_epi16(static_cast<short>(c.b), static_cast<short>(c.g), static_cast<short>(c.r),
                          255, static_cast<short>(c.b), static_cast<short>(c.g),
                          static_cast<short>(c.r), 255);
}

// Levels four at a time.
__m128i Levels(__m128 a) {
    return _mm_cvttps_epi32(
        _mm_and_ps(_mm_cmpgt_ps(a, _mm_set1_ps(0.5f)), _mm_add_ps(a, _mm_set1_ps(0.5f))));
}
#endif

#if defined(__SSE2__)
// One row of turned art: premultiplied texels of a `w`x`h` rect (clear beyond it) sampled
// bilinearly at (u, v) (16.16 texel coordinates of the first pixel's centre, stepping by du, dv),
// times `tint` (premultiplied, per channel, 0..255; null: none), over `out`. pixman's general
// affine path fetches and blends in two passes with scalar filtering; this is one, skips clear
// texels, and weighs with pixman's 7 bits, so the two agree within a level. Inlined into the
// AVX2 rows too, as VEX code: legacy SSE code run while the upper halves are in use stalls about
// as long as the row took.
__attribute__((always_inline)) inline void TurnedRow(std::uint32_t* out, int count,
                                                     const std::uint8_t* bits, int stride, int w,
                                                     int h, std::int64_t u, std::int64_t v,
                                                     std::int64_t du, std::int64_t dv,
                                                     const __m128i* tint) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << 13);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i c255 = _mm_set1_epi16(255);
    auto texel = [&](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return 0;
        }
        std::uint32_t t;
        std::memcpy(&t, bits + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
        return t;
    };
    auto div255 = [](__m128i x) {  // x / 255, rounded, for x <= 255 * 255
        x = _mm_add_epi16(x, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    // Both halves of a register: two pixels at a time share the tint and the blend.
    const __m128i tints = tint != nullptr ? _mm_unpacklo_epi64(*tint, *tint) : zero;
    // The bilinear sample of one pixel (b g r a as 16 bits in the low half), from its two
    // texel pairs as 16 bits and its weights.
    auto sample = [&](__m128i top, __m128i bottom, int fx, int fy) {
        // Down first (16 bits hold 255 x 128), then across through a multiply-add.
        const __m128i wy = _mm_set1_epi16(static_cast<short>(fy));
        const __m128i column = _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(c128, wy)),
                                             _mm_mullo_epi16(bottom, wy));
        const __m128i pairs = _mm_unpacklo_epi16(column, _mm_srli_si128(column, 8));
        const __m128i wx = _mm_set1_epi32(static_cast<int>((static_cast<std::uint32_t>(fx) << 16) |
                                                           static_cast<std::uint32_t>(128 - fx)));
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, wx), half), 14);
    };
    // Samples (16 bits a channel, one or two pixels) tinted and blended over the pixels there.
    auto over = [&](__m128i s, __m128i d) {
        if (tint != nullptr) {
            s = div255(_mm_mullo_epi16(s, tints));
        }
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_packus_epi16(
            _mm_add_epi16(s, div255(_mm_mullo_epi16(d, _mm_sub_epi16(c255, alpha)))), zero);
    };
    auto inside = [&](std::int64_t su, std::int64_t sv) {
        return su >= 0 && sv >= 0 && (su >> 16) + 1 < w && (sv >> 16) + 1 < h;
    };
    auto at = [&](std::int64_t su, std::int64_t sv) {
        return bits + static_cast<std::ptrdiff_t>(sv >> 16) * stride + (su >> 16) * 4;
    };
    int i = 0;
    while (i < count) {
        // Texel centres sit at half texels.
        const std::int64_t su = u - 0x8000;
        const std::int64_t sv = v - 0x8000;
        if (i + 1 < count && inside(su, sv) && inside(su + du, sv + dv)) {
            const std::uint8_t* a = at(su, sv);
            const std::uint8_t* b = at(su + du, sv + dv);
            const __m128i top =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
            const __m128i bottom =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + stride)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + stride)));
            // Clear texels blend to the pixel as it was: a pair is skipped only when all are.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), zero)) != 0xffff) {
                const __m128i sa =
                    sample(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero),
                           static_cast<int>((su >> 9) & 0x7f), static_cast<int>((sv >> 9) & 0x7f));
                const __m128i sb =
                    sample(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero),
                           static_cast<int>(((su + du) >> 9) & 0x7f),
                           static_cast<int>(((sv + dv) >> 9) & 0x7f));
                const __m128i d = _mm_unpacklo_epi8(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i)), zero);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                                 over(_mm_packs_epi32(sa, sb), d));
            }
            i += 2;
            u += 2 * du;
            v += 2 * dv;
            continue;
        }
        if (su >= -0x10000 && sv >= -0x10000 && (su >> 16) < w && (sv >> 16) < h) {
            // At the art's edge a texel of the pair may lie beyond it, and reads as clear.
            const auto x = static_cast<int>(su >> 16);
            const auto y = static_cast<int>(sv >> 16);
            const __m128i top = _mm_set_epi32(0, 0, static_cast<int>(texel(x + 1, y)),
                                              static_cast<int>(texel(x, y)));
            const __m128i bottom = _mm_set_epi32(0, 0, static_cast<int>(texel(x + 1, y + 1)),
                                                 static_cast<int>(texel(x, y + 1)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), zero)) != 0xffff) {
                const __m128i s =
                    sample(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero),
                           static_cast<int>((su >> 9) & 0x7f), static_cast<int>((sv >> 9) & 0x7f));
                const __m128i d =
                    _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out[i])), zero);
                out[i] = static_cast<std::uint32_t>(
                    _mm_cvtsi128_si32(over(_mm_packs_epi32(s, zero), d)));
            }
        }
        ++i;
        u += du;
        v += dv;
    }
}

#if defined(__x86_64__)
// TurnedRow four pixels at a time where the CPU has AVX2 (the build assumes SSE2 alone). A
// pixel's four texels are weighed at once, by products of its weights that still fit 16 bits:
// the same sum as down and then across, to the bit. Pixels whose texels leave the art are
// TurnedRow's. Lambdas would not take the target, so the vector code is written out here.
__attribute__((target("avx2"))) void TurnedRowAvx2(std::uint32_t* out, int count,
                                                   const std::uint8_t* bits, int stride, int w,
                                                   int h, std::int64_t u, std::int64_t v,
                                                   std::int64_t du, std::int64_t dv,
                                                   const __m128i* tint) {
    auto inside = [&](std::int64_t su, std::int64_t sv) {
        return su >= 0 && sv >= 0 && (su >> 16) + 1 < w && (sv >> 16) + 1 < h;
    };
    // How many steps from s (within [0, limit)) stay within it.
    auto within = [](std::int64_t s, std::int64_t ds, std::int64_t limit) {
        return ds > 0   ? (limit - 1 - s) / ds + 1
               : ds < 0 ? s / -ds + 1
                        : std::numeric_limits<std::int64_t>::max();
    };
    int i = 0;
    for (; i < count && !inside(u - 0x8000 + i * du, v - 0x8000 + i * dv); ++i) {
    }
    TurnedRow(out, i, bits, stride, w, h, u, v, du, dv, tint);
    u += i * du;
    v += i * dv;
    if (i == count) {
        return;
    }
    // Between the art's straight edges, the pixels whose texels lie inside are one run.
    const std::int64_t su = u - 0x8000;
    const std::int64_t sv = v - 0x8000;
    const auto run =
        static_cast<int>(std::min({static_cast<std::int64_t>(count - i),
                                   within(su, du, static_cast<std::int64_t>(w - 1) << 16),
                                   within(sv, dv, static_cast<std::int64_t>(h - 1) << 16)}));
    __m256i half = _mm256_set1_epi32(1 << 13);
    const __m256i c128 = _mm256_set1_epi64x(128);
    const __m256i c128s = _mm256_set1_epi64x(0x800080);
    const __m256i across = _mm256_set1_epi64x(0xffff);
    const __m256i down = _mm256_set1_epi64x(0x10001);
    __m256i c257 = _mm256_set1_epi16(257);
    __m256i c255 = _mm256_set1_epi16(255);
    __m256i round = _mm256_set1_epi16(128);
    const __m256i fraction = _mm256_set1_epi64x(0x7f);
    const __m256i strides = _mm256_set1_epi64x(stride);
    // A lane holds two pixels' texel pairs; these take its first or second pixel's, the left
    // and right texel of each channel side by side in 16 bits.
    const __m256i first = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                                           0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i second =
        _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12,
                         -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i tints = tint != nullptr ? _mm256_broadcastq_epi64(*tint) : _mm256_setzero_si256();
    const __m256i step4u = _mm256_set1_epi64x(4 * du);
    const __m256i step4v = _mm256_set1_epi64x(4 * dv);
    // Kept where they are: else they are made again (three instructions each) at every use.
    asm("" : "+x"(half), "+x"(c255), "+x"(round), "+x"(c257));
    auto pairs = [](const std::uint8_t* a, const std::uint8_t* b) {
        return _mm_castpd_si128(
            _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
                         reinterpret_cast<const double*>(b)));
    };
    __m256i us = _mm256_setr_epi64x(su, su + du, su + 2 * du, su + 3 * du);
    __m256i vs = _mm256_setr_epi64x(sv, sv + dv, sv + 2 * dv, sv + 3 * dv);
    for (const int end = i + (run & ~3); i < end; i += 4) {
        const __m256i at = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(vs, 16), strides),
                                            _mm256_slli_epi64(_mm256_srli_epi64(us, 16), 2));
        const __m128i lo = _mm256_castsi256_si128(at);
        const __m128i hi = _mm256_extracti128_si256(at, 1);
        const std::uint8_t* p0 = bits + _mm_cvtsi128_si64(lo);
        const std::uint8_t* p1 = bits + _mm_extract_epi64(lo, 1);
        const std::uint8_t* p2 = bits + _mm_cvtsi128_si64(hi);
        const std::uint8_t* p3 = bits + _mm_extract_epi64(hi, 1);
        const __m256i top =
            _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(p0, p1)), pairs(p2, p3), 1);
        const __m256i bottom =
            _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(p0 + stride, p1 + stride)),
                                    pairs(p2 + stride, p3 + stride), 1);
        const __m256i any = _mm256_or_si256(top, bottom);
        if (!_mm256_testz_si256(any, any)) {
            // Per pixel (in the low 32 bits of each 64): (128 - fx, fx), as fx * 0xffff + 128,
            // times 128 - fy for the top pair and fy for the bottom.
            const __m256i fx = _mm256_and_si256(_mm256_srli_epi64(us, 9), fraction);
            const __m256i fy = _mm256_and_si256(_mm256_srli_epi64(vs, 9), fraction);
            const __m256i wx = _mm256_add_epi32(_mm256_mullo_epi32(fx, across), c128);
            const __m256i wy = _mm256_mullo_epi32(fy, down);
            const __m256i wt = _mm256_mullo_epi16(wx, _mm256_sub_epi32(c128s, wy));
            const __m256i wb = _mm256_mullo_epi16(wx, wy);
            // Pixels 0 and 2 (one a lane), then 1 and 3: packed, they come out in order.
            const __m256i sa = _mm256_srli_epi32(
                _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(top, first),
                                                       _mm256_shuffle_epi32(wt, 0x00)),
                                     _mm256_madd_epi16(_mm256_shuffle_epi8(bottom, first),
                                                       _mm256_shuffle_epi32(wb, 0x00))),
                    half),
                14);
            const __m256i sb = _mm256_srli_epi32(
                _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(top, second),
                                                       _mm256_shuffle_epi32(wt, 0xaa)),
                                     _mm256_madd_epi16(_mm256_shuffle_epi8(bottom, second),
                                                       _mm256_shuffle_epi32(wb, 0xaa))),
                    half),
                14);
            // x / 255 rounded as (x + 128) * 257 >> 16: the same, for x <= 255 * 255.
            __m256i s = _mm256_packs_epi32(sa, sb);
            if (tint != nullptr) {
                s = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(s, tints), round), c257);
            }
            const __m256i alpha = _mm256_shufflehi_epi16(
                _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            __m256i d =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i)));
            d = _mm256_mulhi_epu16(
                _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(c255, alpha)), round),
                c257);
            const __m256i packed = _mm256_packus_epi16(_mm256_add_epi16(s, d), d);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out + i),
                _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
        }
        us = _mm256_add_epi64(us, step4u);
        vs = _mm256_add_epi64(vs, step4v);
        u += 4 * du;
        v += 4 * dv;
    }
    // The run's last few pixels, and past it, where none sample inside again.
    TurnedRow(out + i, count - i, bits, stride, w, h, u, v, du, dv, tint);
}
#endif

using Row = void (*)(std::uint32_t*, int, const std::uint8_t*, int, int, int, std::int64_t,
                     std::int64_t, std::int64_t, std::int64_t, const __m128i*);
bool wideRows = true;

Row TurnedRows() {
#if defined(__x86_64__)
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    if (avx2 && wideRows) {
        return TurnedRowAvx2;
    }
#endif
    return TurnedRow;
}
#endif

void Unref(pixman_image_t*& image) {
    if (image != nullptr) {
        pixman_image_unref(image);
        image = nullptr;
    }
}

}  // namespace

bool DrawTurnedArtWide(bool wide) {
#if defined(__SSE2__)
    wideRows = wide;
    return TurnedRows() != TurnedRow;
#else
    (void)wide;
    return false;
#endif
}

PixelImage::~PixelImage() {
    Reset();
}

PixelImage::PixelImage(PixelImage&& other) noexcept {
    *this = std::move(other);
}

PixelImage& PixelImage::operator=(PixelImage&& other) noexcept {
    if (this != &other) {
        Reset();
        // A vector's buffer moves with it, so the views stay on their bits.
        _storage = std::move(other._storage);
        std::swap(_bits, other._bits);
        std::swap(_width, other._width);
        std::swap(_height, other._height);
        std::swap(_stride, other._stride);
        std::swap(_format, other._format);
        std::swap(_plain, other._plain);
        std::swap(_scaled, other._scaled);
    }
    return *this;
}

void PixelImage::Reset() {
    Unref(_plain);
    Unref(_scaled);
    _storage.clear();
    _storage.shrink_to_fit();
    _bits = nullptr;
    _width = 0;
    _height = 0;
    _stride = 0;
}

bool PixelImage::Allocate(pixman_format_code_t format, int width, int height) {
    Unref(_plain);
    Unref(_scaled);
    if (width <= 0 || height <= 0 || (format != PIXMAN_a8r8g8b8 && format != PIXMAN_a8)) {
        Reset();
        return false;
    }
    // pixman wants rows on whole 32-bit words.
    const int stride = format == PIXMAN_a8 ? (width + 3) & ~3 : width * 4;
    _storage.assign(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height), 0u);
    if (!MakeViews(format, width, height, _storage.data(), stride)) {
        Reset();
        return false;
    }
    return true;
}

bool PixelImage::Borrow(pixman_format_code_t format, int width, int height, void* bits,
                        int strideBytes) {
    if (Valid() && _storage.empty() && bits == _bits && width == _width && height == _height &&
        strideBytes == _stride && format == _format) {
        return true;
    }
    Reset();
    if (bits == nullptr || width <= 0 || height <= 0 || strideBytes % 4 != 0) {
        return false;
    }
    if (!MakeViews(format, width, height, bits, strideBytes)) {
        Reset();
        return false;
    }
    return true;
}

bool PixelImage::MakeViews(pixman_format_code_t format, int width, int height, void* bits,
                           int stride) {
    auto* words = static_cast<std::uint32_t*>(bits);
    _plain = pixman_image_create_bits(format, width, height, words, stride);
    _scaled = pixman_image_create_bits(format, width, height, words, stride);
    if (_plain == nullptr || _scaled == nullptr) {
        return false;
    }
    pixman_image_set_filter(_scaled, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    _bits = static_cast<std::uint8_t*>(bits);
    _width = width;
    _height = height;
    _stride = stride;
    _format = format;
    return true;
}

void PixelImage::Store(SDL_Rect at, const void* argb, int pitch) {
    const SDL_Rect bounds{0, 0, _width, _height};
    SDL_Rect part;
    if (!Valid() || argb == nullptr || SDL_IntersectRect(&at, &bounds, &part) != SDL_TRUE) {
        return;
    }
    const auto* from = static_cast<const std::uint8_t*>(argb);
    for (int y = 0; y < part.h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(
                             from + static_cast<std::ptrdiff_t>(part.y - at.y + y) * pitch) +
                         (part.x - at.x);
        std::uint8_t* out = Row(part.y + y);
        if (_format == PIXMAN_a8) {
            for (int x = 0; x < part.w; ++x) {
                out[part.x + x] = static_cast<std::uint8_t>(in[x] >> 24);
            }
        } else {
            auto* words = reinterpret_cast<std::uint32_t*>(out) + part.x;
            for (int x = 0; x < part.w; ++x) {
                words[x] = Premultiplied(in[x]);
            }
        }
    }
}

SurfaceCompositor::SurfaceCompositor(SDL_Renderer* renderer) : _renderer(renderer) {
    _solid = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_solidBits, 4);
    _alpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_alphaBits, 4);
    _tint = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &_tintBits, 4);
    for (pixman_image_t* image : {_solid, _alpha, _tint}) {
        if (image != nullptr) {
            pixman_image_set_repeat(image, PIXMAN_REPEAT_NORMAL);
        }
    }
    if (_tint != nullptr) {
        pixman_image_set_component_alpha(_tint, 1);
    }
    // Made once, and only where pixman draws the screen: a text that pops is stretched into it
    // every frame.
    if (IsSoftwareRenderer(renderer) &&
        _stretched.Allocate(PIXMAN_a8, kStretchedSide, kStretchedSide / 2)) {
        _columns.resize(kStretchedSide);
        _clearRow.assign(kStretchedSide, 0);
    }
}

SurfaceCompositor::~SurfaceCompositor() {
    DrawInto(nullptr, {});
    for (View& v : _views) {
        Unref(v.image);
    }
    Unref(_screen);
    Unref(_solid);
    Unref(_alpha);
    Unref(_tint);
}

void SurfaceCompositor::SetSurface(SDL_Surface* surface) {
    DrawInto(nullptr, {});
    pixman_format_code_t format = PIXMAN_a8r8g8b8;
    bool usable = surface != nullptr && surface->format != nullptr && _solid != nullptr &&
                  _alpha != nullptr && _tint != nullptr && !SDL_MUSTLOCK(surface) &&
                  surface->pitch % 4 == 0;
    if (usable) {
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            format = PIXMAN_x8r8g8b8;
        } else {
            usable = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        }
        int w = 0;
        int h = 0;
        // Another size than SDL draws at is not the surface it draws on.
        usable = usable && SDL_GetRendererOutputSize(_renderer, &w, &h) == 0 && w == surface->w &&
                 h == surface->h;
    }
    if (!usable) {
        Unref(_screen);
        _surface = nullptr;
        _pixels = nullptr;
        return;
    }
    if (_screen != nullptr && surface == _surface && surface->pixels == _pixels &&
        surface->w == _width && surface->h == _height && surface->pitch == _pitch) {
        return;
    }
    Unref(_screen);
    _surface = surface;
    _pixels = surface->pixels;
    _width = surface->w;
    _height = surface->h;
    _pitch = surface->pitch;
    _screen = pixman_image_create_bits(format, _width, _height,
                                       static_cast<std::uint32_t*>(_pixels), _pitch);
    if (_tinted.Width() != _width || _tinted.Height() != _height) {
        _tinted.Allocate(PIXMAN_a8r8g8b8, _width, _height);
    }
    if (!_tinted.Valid()) {
        Unref(_screen);  // SDL draws it all
    }
}

bool SurfaceCompositor::Ready() const {
    return _screen != nullptr && (_into || SDL_GetRenderTarget(_renderer) == nullptr);
}

bool SurfaceCompositor::DrawInto(const PixelImage* pixels, SDL_Rect clip) {
    if (pixels == nullptr) {
        if (_into) {
            _screen = _saved.screen;
            _pixels = _saved.pixels;
            _width = _saved.width;
            _height = _saved.height;
            _pitch = _saved.pitch;
            _into = false;
        }
        return true;
    }
    if (_into || _screen == nullptr || !pixels->Valid() || pixels->Format() != PIXMAN_a8r8g8b8 ||
        pixels->Width() > _tinted.Width() || pixels->Height() > _tinted.Height()) {
        return false;  // the scratch a tint goes through holds no more than the surface
    }
    _saved = {_screen, _pixels, _width, _height, _pitch};
    _screen = pixels->Plain();
    _pixels = pixels->Row(0);
    _width = pixels->Width();
    _height = pixels->Height();
    _pitch = pixels->Stride();
    _intoClip = clip;
    _into = true;
    return true;
}

bool SurfaceCompositor::Clip(SDL_Rect to, SDL_Rect& part) const {
    // What SDL was given lies under what follows.
    SDL_RenderFlush(_renderer);
    SDL_Rect bounds{0, 0, _width, _height};
    if (_into) {
        return SDL_IntersectRect(&bounds, &_intoClip, &bounds) == SDL_TRUE &&
               SDL_IntersectRect(&to, &bounds, &part) == SDL_TRUE;
    }
    if (SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(_renderer, &clip);
        if (SDL_IntersectRect(&bounds, &clip, &bounds) != SDL_TRUE) {
            return false;
        }
    }
    return SDL_IntersectRect(&to, &bounds, &part) == SDL_TRUE;
}

void SurfaceCompositor::SetSolid(SDL_Color color) {
    _solidBits = Premultiplied(color);
}

bool SurfaceCompositor::Move(SDL_Rect to, SDL_Point by) {
    const SDL_Rect from{to.x - by.x, to.y - by.y, to.w, to.h};
    if (_into || !Ready() || !Within(to, _width, _height) || !Within(from, _width, _height)) {
        return false;
    }
    SDL_RenderFlush(_renderer);
    auto* bits = static_cast<std::uint8_t*>(_pixels);
    const auto row = [&](int y) {
        const int from = y - by.y;
        std::memmove(bits + static_cast<std::ptrdiff_t>(y) * _pitch + to.x * 4,
                     bits + static_cast<std::ptrdiff_t>(from) * _pitch + (to.x - by.x) * 4,
                     static_cast<std::size_t>(to.w) * 4);
    };
    // Rows in the order that reads each before it is written over.
    if (by.y > 0) {
        for (int y = to.y + to.h - 1; y >= to.y; --y) {
            row(y);
        }
    } else {
        for (int y = to.y; y < to.y + to.h; ++y) {
            row(y);
        }
    }
    return true;
}

void SurfaceCompositor::Fill(SDL_Rect to, SDL_Color color) {
    SDL_Rect part;
    if (color.a == 0 || !Clip(to, part)) {
        return;
    }
    if (color.a == 255) {
        const std::uint32_t argb = 0xff000000u | (static_cast<std::uint32_t>(color.r) << 16) |
                                   (static_cast<std::uint32_t>(color.g) << 8) | color.b;
        pixman_fill(static_cast<std::uint32_t*>(_pixels), _pitch / 4, 32, part.x, part.y, part.w,
                    part.h, argb);
        return;
    }
    SetSolid(color);
    pixman_image_composite32(PIXMAN_OP_OVER, _solid, nullptr, _screen, 0, 0, 0, 0, part.x, part.y,
                             part.w, part.h);
}

void SurfaceCompositor::Over(const PixelImage& image, SDL_Rect source, SDL_Rect to,
                             SDL_Color tint) {
    SDL_Rect part;
    if (tint.a == 0 || !image.Valid() || image.Format() != PIXMAN_a8r8g8b8 || source.w <= 0 ||
        source.h <= 0 || !Clip(to, part)) {
        return;
    }
    pixman_image_t* from = image.Plain();
    int fromX = source.x + part.x - to.x;
    int fromY = source.y + part.y - to.y;
    if (source.w != to.w || source.h != to.h) {
        const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
        SDL_Rect inside;
        if (SDL_IntersectRect(&source, &bounds, &inside) != SDL_TRUE) {
            return;
        }
        // The screen's pixel centres mapped into the source rect, as a smoothed stretch
        // samples.
        pixman_transform_t scale;
        pixman_transform_init_identity(&scale);
        scale.matrix[0][0] = pixman_double_to_fixed(static_cast<double>(source.w) / to.w);
        scale.matrix[1][1] = pixman_double_to_fixed(static_cast<double>(source.h) / to.h);
        from = ViewOf(image, source);
        if (from == nullptr) {
            // No view: from the whole image, taking in a little of what lies around.
            scale.matrix[0][2] = pixman_int_to_fixed(source.x);
            scale.matrix[1][2] = pixman_int_to_fixed(source.y);
            from = image.Scaled();
        }
        pixman_image_set_transform(from, &scale);
        fromX = part.x - to.x;
        fromY = part.y - to.y;
    }
    Blend(from, part, fromX, fromY, tint);
}

bool SurfaceCompositor::Render(const PixelImage& image, SDL_Rect source, SDL_Color tint,
                               const PixelImage& into) {
    if (!image.Valid() || image.Format() != PIXMAN_a8r8g8b8 || !into.Valid() ||
        into.Format() != PIXMAN_a8r8g8b8 || source.w <= 0 || source.h <= 0) {
        return false;
    }
    const int w = into.Width();
    const int h = into.Height();
    pixman_image_t* from = image.Plain();
    int fromX = source.x;
    int fromY = source.y;
    if (source.w != w || source.h != h) {
        const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
        SDL_Rect inside;
        if (SDL_IntersectRect(&source, &bounds, &inside) != SDL_TRUE) {
            return false;
        }
        pixman_transform_t scale;
        pixman_transform_init_identity(&scale);
        scale.matrix[0][0] = pixman_double_to_fixed(static_cast<double>(source.w) / w);
        scale.matrix[1][1] = pixman_double_to_fixed(static_cast<double>(source.h) / h);
        from = ViewOf(image, source);
        if (from == nullptr) {
            return false;
        }
        pixman_image_set_transform(from, &scale);
        fromX = 0;
        fromY = 0;
    }
    pixman_image_t* mask = nullptr;
    if (tint.r == 255 && tint.g == 255 && tint.b == 255) {
        if (tint.a < 255) {
            _alphaBits = static_cast<std::uint32_t>(tint.a) << 24;
            mask = _alpha;
        }
    } else {
        _tintBits = Premultiplied(tint);
        mask = _tint;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, from, mask, into.Plain(), fromX, fromY, 0, 0, 0, 0, w,
                             h);
    return true;
}

void SurfaceCompositor::Blend(pixman_image_t* from, SDL_Rect part, int fromX, int fromY,
                              SDL_Color tint) {
    if (tint.r == 255 && tint.g == 255 && tint.b == 255) {
        pixman_image_t* mask = nullptr;
        if (tint.a < 255) {
            _alphaBits = static_cast<std::uint32_t>(tint.a) << 24;
            mask = _alpha;
        }
        pixman_image_composite32(PIXMAN_OP_OVER, from, mask, _screen, fromX, fromY, 0, 0, part.x,
                                 part.y, part.w, part.h);
        return;
    }
    _tintBits = Premultiplied(tint);
    pixman_image_composite32(PIXMAN_OP_SRC, from, _tint, _tinted.Plain(), fromX, fromY, 0, 0, 0, 0,
                             part.w, part.h);
    pixman_image_composite32(PIXMAN_OP_OVER, _tinted.Plain(), nullptr, _screen, 0, 0, 0, 0, part.x,
                             part.y, part.w, part.h);
}

void SurfaceCompositor::Glow(SDL_Rect band, SDL_Color color, int side) {
    SDL_Rect part;
    if (color.a == 0 || !Clip(band, part)) {
        return;
    }
    const bool across = side == 0 || side == 1;  // the fade runs along x
    const int length = across ? band.w : band.h;
    // The strength at `d` pixels in from the glowing edge, at the pixel's centre.
    auto at = [&](int d) {
        const float k = 1.0f - (static_cast<float>(d) + 0.5f) / static_cast<float>(length);
        return SDL_Color{color.r, color.g, color.b,
                         static_cast<Uint8>(std::lround(static_cast<float>(color.a) * k))};
    };
    if (!across) {
        // Each row one colour: a fill each.
        for (int y = part.y; y < part.y + part.h; ++y) {
            const int d = side == 3 ? y - band.y : band.y + band.h - 1 - y;
            SetSolid(at(d));
            pixman_image_composite32(PIXMAN_OP_OVER, _solid, nullptr, _screen, 0, 0, 0, 0, part.x,
                                     y, part.w, 1);
        }
        return;
    }
    // One row of the fade, repeated down the band.
    if (length > _tinted.Width()) {
        return;
    }
    auto* row = reinterpret_cast<std::uint32_t*>(_tinted.Row(0));
    for (int x = 0; x < length; ++x) {
        row[x] = Premultiplied(at(side == 0 ? x : length - 1 - x));
    }
    pixman_image_t* fade = ViewOf(_tinted, SDL_Rect{0, 0, length, 1}, PIXMAN_REPEAT_PAD);
    if (fade == nullptr) {
        return;
    }
    pixman_image_set_transform(fade, nullptr);
    pixman_image_composite32(PIXMAN_OP_OVER, fade, nullptr, _screen, part.x - band.x, 0, 0, 0,
                             part.x, part.y, part.w, part.h);
}

void SurfaceCompositor::SoftDot(SDL_FPoint centre, float core, float outer, SDL_Color color) {
    if (color.a == 0 || !(outer > 0.0f) || Far(outer) || Far(centre.x) || Far(centre.y)) {
        return;
    }
    core = std::clamp(core, 0.0f, outer);
    const auto left = static_cast<int>(std::floor(centre.x - outer));
    const auto top = static_cast<int>(std::floor(centre.y - outer));
    const SDL_Rect box{left, top, static_cast<int>(std::ceil(centre.x + outer)) - left + 1,
                       static_cast<int>(std::ceil(centre.y + outer)) - top + 1};
    SDL_Rect part;
    if (!Clip(box, part)) {
        return;
    }
    const SolidOver over(color);
    const auto alpha = static_cast<float>(color.a);
    const float fade = outer > core ? alpha / (outer - core) : 0.0f;
    for (int y = part.y; y < part.y + part.h; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - centre.y;
        if (dy * dy >= outer * outer) {
            continue;
        }
        // The run of the row inside the outer circle.
        const float reach = std::sqrt(outer * outer - dy * dy);
        const int from = std::max(part.x, static_cast<int>(std::floor(centre.x - reach - 0.5f)));
        const int to =
            std::min(part.x + part.w, static_cast<int>(std::ceil(centre.x + reach - 0.5f)) + 1);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(_pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * _pitch);
        // Each pixel's alpha: all of the colour's inside the core, then falling with distance.
        auto alphaAt = [&](int x) {
            const float dx = static_cast<float>(x) + 0.5f - centre.x;
            const float d2 = dx * dx + dy * dy;
            return Level(d2 <= core * core ? alpha
                                           : std::min((outer - std::sqrt(d2)) * fade, alpha));
        };
        int x = from;
#if defined(__SSE2__)
        // Four at a time, to the bit as one at a time: sqrt and min are exact in both, and
        // the blend is the same sums in 16 bits a channel.
        const __m128 dy2 = _mm_set1_ps(dy * dy);
        const __m128 far = _mm_set1_ps(outer);
        const __m128 inner = _mm_set1_ps(core * core);
        const __m128 most = _mm_set1_ps(alpha);
        const __m128 slope = _mm_set1_ps(fade);
        const __m128 steps = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f);
        const __m128i source = SourceOf(color);
        for (; x + 4 <= to; x += 4) {
            const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_set1_ps(static_cast<float>(x)), steps),
                                         _mm_set1_ps(centre.x));
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), dy2);
            const __m128 faded =
                _mm_min_ps(_mm_mul_ps(_mm_sub_ps(far, _mm_sqrt_ps(d2)), slope), most);
            const __m128 inCore = _mm_cmple_ps(d2, inner);
            const __m128 a = _mm_or_ps(_mm_and_ps(inCore, most), _mm_andnot_ps(inCore, faded));
            BlendFour(row + x, Levels(a), source);
        }
#endif
        for (; x < to; ++x) {
            if (const std::uint32_t a = alphaAt(x); a != 0) {
                over.Blend(row[x], a);
            }
        }
    }
}

bool SurfaceCompositor::FillConvex(std::span<const SDL_FPoint> corners, SDL_Color color) {
    const std::size_t n = corners.size();
    if (n < 3 || n > kConvexCorners) {
        return false;
    }
    // Convex: every turn the same way round.
    double turn = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const SDL_FPoint a = corners[i];
        const SDL_FPoint b = corners[(i + 1) % n];
        const SDL_FPoint c = corners[(i + 2) % n];
        const double cross = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - b.y) -
                             (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - b.x);
        if (cross * turn < 0.0 || !std::isfinite(cross)) {
            return false;
        }
        turn = cross != 0.0 ? cross : turn;
    }
    if (turn == 0.0) {
        return true;  // no area: nothing to draw
    }
    // Each edge's signed distance from a pixel centre, inside positive: d = ax + by + c.
    std::array<double, kConvexCorners> ea{};
    std::array<double, kConvexCorners> eb{};
    std::array<double, kConvexCorners> ec{};
    std::size_t edges = 0;
    float x0 = corners[0].x;
    float y0 = corners[0].y;
    float x1 = x0;
    float y1 = y0;
    for (std::size_t i = 0; i < n; ++i) {
        const SDL_FPoint p = corners[i];
        const SDL_FPoint q = corners[(i + 1) % n];
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        const double dx = static_cast<double>(q.x) - p.x;
        const double dy = static_cast<double>(q.y) - p.y;
        const double length = std::hypot(dx, dy);
        if (length < 1e-9) {
            continue;
        }
        const double side = turn > 0.0 ? 1.0 : -1.0;
        ea[edges] = -dy / length * side;
        eb[edges] = dx / length * side;
        ec[edges] = -(ea[edges] * p.x + eb[edges] * p.y);
        ++edges;
    }
    if (Far(x0) || Far(y0) || Far(x1) || Far(y1)) {
        return true;
    }
    const auto left = static_cast<int>(std::floor(x0 - 1.0f));
    const auto top = static_cast<int>(std::floor(y0 - 1.0f));
    const SDL_Rect box{left, top, static_cast<int>(std::ceil(x1 + 1.0f)) - left,
                       static_cast<int>(std::ceil(y1 + 1.0f)) - top};
    SDL_Rect part;
    if (color.a == 0 || !Clip(box, part)) {
        return true;
    }
    const SolidOver over(color);
    // Each edge's distance along a row, plus the half pixel of the feather, in floats: the same
    // sums one pixel or four at a time.
    std::array<float, kConvexCorners> slope{};
    std::array<float, kConvexCorners> start{};
    for (std::size_t e = 0; e < edges; ++e) {
        slope[e] = static_cast<float>(ea[e]);
    }
    for (int y = part.y; y < part.y + part.h; ++y) {
        const double py = y + 0.5;
        // The run of the row the feathered polygon reaches: where every edge is above -1/2.
        double from = part.x;
        double to = part.x + part.w;
        for (std::size_t e = 0; e < edges; ++e) {
            const double at = eb[e] * py + ec[e] + 0.5;  // d + 1/2 at x = 0, less the x term
            start[e] = static_cast<float>(at);
            if (std::fabs(ea[e]) < 1e-12) {
                if (at <= 0.0) {
                    to = from;
                }
                continue;
            }
            const double x = -at / ea[e] - 0.5;  // the pixel whose centre is on the far edge
            if (ea[e] > 0.0) {
                from = std::max(from, std::floor(x));
            } else {
                to = std::min(to, std::ceil(x) + 1.0);
            }
        }
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(_pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * _pitch);
        const auto most = static_cast<float>(color.a);
        auto x = static_cast<int>(from);
        const auto end = static_cast<int>(to);
#if defined(__SSE2__)
        const __m128i source = SourceOf(color);
        const __m128 steps = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f);
        for (; x + 4 <= end; x += 4) {
            const __m128 px = _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), steps);
            __m128 cover = _mm_set1_ps(1.0f);
            for (std::size_t e = 0; e < edges; ++e) {
                cover = _mm_min_ps(cover, _mm_add_ps(_mm_mul_ps(_mm_set1_ps(slope[e]), px),
                                                     _mm_set1_ps(start[e])));
            }
            BlendFour(row + x, Levels(_mm_mul_ps(cover, _mm_set1_ps(most))), source);
        }
#endif
        for (; x < end; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            float cover = 1.0f;
            for (std::size_t e = 0; e < edges; ++e) {
                cover = std::min(cover, slope[e] * px + start[e]);
            }
            if (const std::uint32_t a = Level(cover * most); a != 0) {
                over.Blend(row[x], a);
            }
        }
    }
    return true;
}

bool SurfaceCompositor::OverTurned(const PixelImage& image,
                                   const std::array<SDL_FPoint, 4>& corners,
                                   const std::array<SDL_FPoint, 4>& texels, SDL_Color tint) {
    const SDL_FPoint* d = corners.data();
    const SDL_FPoint* t = texels.data();
    // Opposite corners share a midpoint; art drawn by an orthographic camera always does.
    constexpr float kSlack = 0.25f;
    if (std::fabs(d[0].x + d[2].x - d[1].x - d[3].x) > kSlack ||
        std::fabs(d[0].y + d[2].y - d[1].y - d[3].y) > kSlack ||
        std::fabs(t[0].x + t[2].x - t[1].x - t[3].x) > kSlack ||
        std::fabs(t[0].y + t[2].y - t[1].y - t[3].y) > kSlack || !image.Valid() ||
        image.Format() != PIXMAN_a8r8g8b8) {
        return false;
    }
    // Screen to texels: q = d0 + a e1 + b e2 shows t0 + a f1 + b f2.
    const double e1x = d[1].x - d[0].x;
    const double e1y = d[1].y - d[0].y;
    const double e2x = d[3].x - d[0].x;
    const double e2y = d[3].y - d[0].y;
    const double det = e1x * e2y - e2x * e1y;
    if (std::fabs(det) < 1e-6) {
        return true;  // no area: nothing to draw
    }
    const double f1x = t[1].x - t[0].x;
    const double f1y = t[1].y - t[0].y;
    const double f2x = t[3].x - t[0].x;
    const double f2y = t[3].y - t[0].y;
    // L = [f1 f2] * inverse([e1 e2]).
    const double i00 = e2y / det;
    const double i01 = -e2x / det;
    const double i10 = -e1y / det;
    const double i11 = e1x / det;
    const double l00 = f1x * i00 + f2x * i10;
    const double l01 = f1x * i01 + f2x * i11;
    const double l10 = f1y * i00 + f2y * i10;
    const double l11 = f1y * i01 + f2y * i11;
    // Only the art's own texels: around them is clear, the edge's soft pixel included.
    float u0 = t[0].x;
    float v0 = t[0].y;
    float u1 = t[0].x;
    float v1 = t[0].y;
    float x0 = d[0].x;
    float y0 = d[0].y;
    float x1 = d[0].x;
    float y1 = d[0].y;
    for (std::size_t i = 1; i < 4; ++i) {
        u0 = std::min(u0, t[i].x);
        v0 = std::min(v0, t[i].y);
        u1 = std::max(u1, t[i].x);
        v1 = std::max(v1, t[i].y);
        x0 = std::min(x0, d[i].x);
        y0 = std::min(y0, d[i].y);
        x1 = std::max(x1, d[i].x);
        y1 = std::max(y1, d[i].y);
    }
    const SDL_Rect region{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                          static_cast<int>(std::lround(u1) - std::lround(u0)),
                          static_cast<int>(std::lround(v1) - std::lround(v0))};
    const auto left = static_cast<int>(std::floor(x0));
    const auto top = static_cast<int>(std::floor(y0));
    const SDL_Rect box{left, top, static_cast<int>(std::ceil(x1)) - left,
                       static_cast<int>(std::ceil(y1)) - top};
    SDL_Rect part;
    pixman_image_t* view = ViewOf(image, region, PIXMAN_REPEAT_NONE);
    if (tint.a == 0 || region.w <= 0 || region.h <= 0 || view == nullptr || !Clip(box, part)) {
        return true;
    }
    const double cx = t[0].x - region.x - (l00 * d[0].x + l01 * d[0].y);
    const double cy = t[0].y - region.y - (l10 * d[0].x + l11 * d[0].y);
    pixman_transform_t turn;
    pixman_transform_init_identity(&turn);
    turn.matrix[0][0] = pixman_double_to_fixed(l00);
    turn.matrix[0][1] = pixman_double_to_fixed(l01);
    turn.matrix[0][2] = pixman_double_to_fixed(cx);
    turn.matrix[1][0] = pixman_double_to_fixed(l10);
    turn.matrix[1][1] = pixman_double_to_fixed(l11);
    turn.matrix[1][2] = pixman_double_to_fixed(cy);
    pixman_image_set_transform(view, &turn);
    // Turned, the art covers only part of its box (half of it at 45 degrees, less for a
    // slender leaf), and pixman samples and blends every pixel it is given; so it goes in bands
    // of rows, each cut to where the parallelogram crosses it, its soft rim included.
    const double texel = std::max(std::hypot(e1x, e1y) / std::max(std::hypot(f1x, f1y), 1e-6),
                                  std::hypot(e2x, e2y) / std::max(std::hypot(f2x, f2y), 1e-6));
    const double rim = 1.0 + 0.5 * texel;
    constexpr int kBand = 8;
#if defined(__SSE2__)
    // Texel coordinates within the rect the view shows (the art's, cut to the image).
    const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
    SDL_Rect inside;
    SDL_IntersectRect(&region, &bounds, &inside);
    const std::uint8_t* bits = image.Row(inside.y) + static_cast<std::ptrdiff_t>(inside.x) * 4;
    const double ox = t[0].x - inside.x - (l00 * d[0].x + l01 * d[0].y);
    const double oy = t[0].y - inside.y - (l10 * d[0].x + l11 * d[0].y);
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    const std::uint32_t t8 = Premultiplied(tint);
    const __m128i tinting = _mm_set_epi16(
        0, 0, 0, 0, static_cast<short>(t8 >> 24), static_cast<short>((t8 >> 16) & 0xff),
        static_cast<short>((t8 >> 8) & 0xff), static_cast<short>(t8 & 0xff));
    const Row turnedRow = TurnedRows();
#endif
    for (int y = part.y; y < part.y + part.h; y += kBand) {
        const int rows = std::min(kBand, part.y + part.h - y);
        const double top = y - rim;
        const double bottom = y + rows + rim;
        double from = 1e30;
        double to = -1e30;
        for (std::size_t i = 0; i < 4; ++i) {
            const SDL_FPoint p = d[i];
            const SDL_FPoint q = d[(i + 1) % 4];
            const double lo = std::max(top, static_cast<double>(std::min(p.y, q.y)));
            const double hi = std::min(bottom, static_cast<double>(std::max(p.y, q.y)));
            if (lo > hi) {
                continue;
            }
            const double dy = q.y - p.y;
            if (std::fabs(dy) < 1e-9) {
                from = std::min({from, static_cast<double>(p.x), static_cast<double>(q.x)});
                to = std::max({to, static_cast<double>(p.x), static_cast<double>(q.x)});
                continue;
            }
            for (const double at : {lo, hi}) {
                const double x = p.x + (q.x - p.x) * (at - p.y) / dy;
                from = std::min(from, x);
                to = std::max(to, x);
            }
        }
        if (from > to) {
            continue;
        }
        const int x0 = std::max(part.x, static_cast<int>(std::floor(from - rim)));
        const int x1 = std::min(part.x + part.w, static_cast<int>(std::ceil(to + rim)));
        if (x1 <= x0) {
            continue;
        }
#if defined(__SSE2__)
        for (int row = y; row < y + rows; ++row) {
            // Stepped from the art's own left edge, not from where the clip starts the row: a
            // pixel samples the same texels however the frame is cut into passes.
            const double px = box.x + 0.5;
            const double py = row + 0.5;
            auto fixed = [](double f) {
                return static_cast<std::int64_t>(std::llround(std::clamp(f, -1e9, 1e9) * 65536.0));
            };
            const std::int64_t du = fixed(l00);
            const std::int64_t dv = fixed(l10);
            const std::int64_t skip = x0 - box.x;
            turnedRow(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(_pixels) +
                                                       static_cast<std::ptrdiff_t>(row) * _pitch) +
                          x0,
                      x1 - x0, bits, image.Stride(), inside.w, inside.h,
                      fixed(l00 * px + l01 * py + ox) + skip * du,
                      fixed(l10 * px + l11 * py + oy) + skip * dv, du, dv,
                      tinted ? &tinting : nullptr);
        }
#else
        // The source is addressed in screen pixels: the transform takes them to the art's.
        Blend(view, SDL_Rect{x0, y, x1 - x0, rows}, x0, y, tint);
#endif
    }
    return true;
}

void SurfaceCompositor::Tint(const PixelImage& coverage, SDL_Rect source, SDL_Rect to,
                             SDL_Color color) {
    SDL_Rect part;
    if (color.a == 0 || !coverage.Valid() || coverage.Format() != PIXMAN_a8 || !Clip(to, part)) {
        return;
    }
    SetSolid(color);
    pixman_image_composite32(PIXMAN_OP_OVER, _solid, coverage.Plain(), _screen, 0, 0,
                             source.x + part.x - to.x, source.y + part.y - to.y, part.x, part.y,
                             part.w, part.h);
}

void SurfaceCompositor::TintStretched(const PixelImage& coverage, SDL_FRect to, SDL_Color color) {
    TintStretched(coverage, SDL_Rect{0, 0, coverage.Width(), coverage.Height()}, to, color);
}

void SurfaceCompositor::TintStretched(const PixelImage& coverage, SDL_Rect source, SDL_FRect to,
                                      SDL_Color color) {
    if (color.a == 0 || !coverage.Valid() || coverage.Format() != PIXMAN_a8 || source.w <= 0 ||
        source.h <= 0 || !(to.w > 0.0f) || !(to.h > 0.0f) || Far(to.x) || Far(to.y) || Far(to.w) ||
        Far(to.h)) {
        return;
    }
    const auto left = static_cast<int>(std::floor(to.x));
    const auto top = static_cast<int>(std::floor(to.y));
    const SDL_Rect box{left, top, static_cast<int>(std::ceil(to.x + to.w)) - left,
                       static_cast<int>(std::ceil(to.y + to.h)) - top};
    SDL_Rect part;
    if (!Clip(box, part)) {
        return;
    }
    pixman_image_t* view = ViewOf(coverage, source, PIXMAN_REPEAT_NONE);
    if (view == nullptr) {
        return;
    }
    const double sx = source.w / static_cast<double>(to.w);
    const double sy = source.h / static_cast<double>(to.h);
    pixman_transform_t scale;
    pixman_transform_init_identity(&scale);
    scale.matrix[0][0] = pixman_double_to_fixed(sx);
    scale.matrix[0][2] = pixman_double_to_fixed(-to.x * sx);
    scale.matrix[1][1] = pixman_double_to_fixed(sy);
    scale.matrix[1][2] = pixman_double_to_fixed(-to.y * sy);
    SetSolid(color);
    if (Stretch(coverage, source, scale, part)) {
        pixman_image_composite32(PIXMAN_OP_OVER, _solid, _stretched.Plain(), _screen, 0, 0, 0, 0,
                                 part.x, part.y, part.w, part.h);
        return;
    }
    pixman_image_set_transform(view, &scale);
    pixman_image_composite32(PIXMAN_OP_OVER, _solid, view, _screen, 0, 0, part.x, part.y, part.x,
                             part.y, part.w, part.h);
}

bool SurfaceCompositor::Stretch(const PixelImage& coverage, SDL_Rect source,
                                const pixman_transform_t& scale, SDL_Rect part) {
    const SDL_Rect bounds{0, 0, coverage.Width(), coverage.Height()};
    SDL_Rect from;
    if (!_stretched.Valid() || part.w > _stretched.Width() || part.h > _stretched.Height() ||
        SDL_IntersectRect(&source, &bounds, &from) != SDL_TRUE || from.w > kStretchedSide ||
        from.x != source.x || from.y != source.y) {
        return false;
    }
    // pixman's bilinear fetch of an a8 image (clear beyond it) as its general path does it, to
    // the bit: a texel centre sits at half a texel, weights are 7 bits widened to 8, and the
    // sum is cut, not rounded. The columns' texels and weights are the same in every row.
    auto start = [&](int y) {
        pixman_vector_t v{{pixman_int_to_fixed(part.x) + pixman_fixed_1 / 2,
                           pixman_int_to_fixed(y) + pixman_fixed_1 / 2, pixman_fixed_1}};
        pixman_transform_point_3d(&scale, &v);
        return v;
    };
    const int w = from.w;
    const int h = from.h;
    pixman_fixed_t x = start(part.y).vector[0];
    for (int c = 0; c < part.w; ++c, x += scale.matrix[0][0]) {
        const pixman_fixed_t x1 = x - pixman_fixed_1 / 2;
        const int i = pixman_fixed_to_int(x1);
        const auto weight = static_cast<std::uint32_t>(((x1 >> 9) & 0x7f) << 1);
        Column& column = _columns[static_cast<std::size_t>(c)];
        // A texel beyond the image is clear: it weighs nothing, whichever one is read.
        const bool left = i >= 0 && i < w;
        const bool right = i + 1 >= 0 && i + 1 < w;
        column = {left ? i : 0, right ? i + 1 : 0, left ? 256 - weight : 0u, right ? weight : 0u};
    }
    const std::uint8_t* first = coverage.Row(from.y) + from.x;
    for (int r = 0; r < part.h; ++r) {
        const pixman_fixed_t y1 = start(part.y + r).vector[1] - pixman_fixed_1 / 2;
        const int i = pixman_fixed_to_int(y1);
        const auto down = static_cast<std::uint32_t>(((y1 >> 9) & 0x7f) << 1);
        const std::uint8_t* upper = i >= 0 && i < h
                                        ? first + static_cast<std::ptrdiff_t>(i) * coverage.Stride()
                                        : _clearRow.data();
        const std::uint8_t* lower =
            i + 1 >= 0 && i + 1 < h ? first + static_cast<std::ptrdiff_t>(i + 1) * coverage.Stride()
                                    : _clearRow.data();
        std::uint8_t* out = _stretched.Row(r);
        for (int c = 0; c < part.w; ++c) {
            const Column& k = _columns[static_cast<std::size_t>(c)];
            const std::uint32_t a = upper[k.left];
            const std::uint32_t b = upper[k.right];
            const std::uint32_t d = lower[k.left];
            const std::uint32_t e = lower[k.right];
            // Most of a glyph's box is clear or solid, which the weights keep so.
            if ((a | b | d | e) == 0) {
                out[c] = 0;
                continue;
            }
            if ((a & b & d & e) == 255 && k.leftWeight + k.rightWeight == 256) {
                out[c] = 255;
                continue;
            }
            const std::uint32_t top = a * k.leftWeight + b * k.rightWeight;
            const std::uint32_t bottom = d * k.leftWeight + e * k.rightWeight;
            out[c] = static_cast<std::uint8_t>((top * (256 - down) + bottom * down) >> 16);
        }
    }
    return true;
}

pixman_image_t* SurfaceCompositor::ViewOf(const PixelImage& image, SDL_Rect from,
                                          pixman_repeat_t repeat) {
    const SDL_Rect bounds{0, 0, image.Width(), image.Height()};
    if (SDL_IntersectRect(&from, &bounds, &from) != SDL_TRUE) {
        return nullptr;
    }
    // Keyed by the pixels themselves: a view is used only while someone draws from them.
    const int bytes = PIXMAN_FORMAT_BPP(image.Format()) / 8;
    const std::uint8_t* bits = image.Row(from.y) + static_cast<std::ptrdiff_t>(from.x) * bytes;
    ++_uses;
    View* oldest = &_views[0];
    for (View& v : _views) {
        if (v.image != nullptr && v.bits == bits && v.stride == image.Stride() &&
            v.from.w == from.w && v.from.h == from.h && v.repeat == repeat) {
            v.lastUse = _uses;
            return v.image;
        }
        if (v.lastUse < oldest->lastUse) {
            oldest = &v;
        }
    }
    Unref(oldest->image);
    oldest->image = pixman_image_create_bits(
        image.Format(), from.w, from.h,
        reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(bits)), image.Stride());
    if (oldest->image == nullptr) {
        return nullptr;
    }
    pixman_image_set_filter(oldest->image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(oldest->image, repeat);
    oldest->repeat = repeat;
    oldest->bits = bits;
    oldest->stride = image.Stride();
    oldest->from = from;
    oldest->lastUse = _uses;
    return oldest->image;
}

const PixelImage* SurfaceCompositor::PixelsOf(SDL_Texture* texture) {
    return texture != nullptr ? static_cast<const PixelImage*>(SDL_GetTextureUserData(texture))
                              : nullptr;
}

void SurfaceCompositor::Attach(SDL_Texture* texture, const PixelImage* pixels) {
    if (texture != nullptr) {
        SDL_SetTextureUserData(texture, const_cast<PixelImage*>(pixels));
    }
}

}  // namespace platform::desktop
