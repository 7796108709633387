/*
 * Works out how many frames old the pixels in the window's back buffer are. Of asks EGL first, and
 * GLX only when no EGL context is current, then keeps a mode, the surface and two raw entry
 * points; Age answers from these later. The drawing context has to be current on the calling
 * thread for both. Every EGL, GLX and Xlib function is looked up at run time in libraries already
 * loaded, so an absent one leaves the mode undecided instead of failing the start. CopyingVisual
 * uses the same GLX configs to look for a visual whose swap copies.
 */
#include "platform/desktop/BackBuffer.h"

#include <SDL_syswm.h>

#include <array>
#include <cstring>
#include <initializer_list>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform::desktop {

namespace {

// From EGL's and GLX's headers, which are no build dependency: SDL loads the one it uses, and
// only a library already loaded is asked (a process drawing through GLX has no EGL loaded).
constexpr int kEglExtensions = 0x3055;
constexpr int kEglDraw = 0x3059;
constexpr int kEglConfigId = 0x3028;
constexpr int kEglSurfaceType = 0x3033;
constexpr int kEglSwapBehavior = 0x3093;
constexpr int kEglBufferPreserved = 0x3094;
constexpr int kEglSwapBehaviorPreservedBit = 0x0400;
constexpr int kEglBufferAge = 0x313D;
constexpr int kEglNone = 0x3038;
constexpr int kGlxBackBufferAge = 0x20F4;
constexpr int kGlxVisualId = 0x800B;
constexpr int kGlxScreen = 0x800C;
constexpr int kGlxSwapMethod = 0x8060;
constexpr int kGlxSwapCopy = 0x8062;
// What two GLX configs must share to draw alike: GLX_X_VISUAL_TYPE, _BUFFER_SIZE, _LEVEL,
// _DOUBLEBUFFER, _STEREO, _AUX_BUFFERS, the sizes of red, green, blue, alpha, depth and stencil,
// _ACCUM_RED_SIZE, _ACCUM_ALPHA_SIZE, _CONFIG_CAVEAT, _TRANSPARENT_TYPE, _DRAWABLE_TYPE,
// _RENDER_TYPE, _FRAMEBUFFER_SRGB_CAPABLE_ARB and _SAMPLES.
constexpr std::array<int, 20> kGlxLook{
    0x22, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 0x20, 0x23, 0x8010, 0x8011, 0x20B2, 100001};

using EglGetCurrentContext = void* (*)();
using EglGetCurrentDisplay = void* (*)();
using EglGetCurrentSurface = void* (*)(int);
using EglQuerySurface = unsigned (*)(void*, void*, int, int*);
using EglQueryString = const char* (*)(void*, int);
using EglQueryContext = unsigned (*)(void*, void*, int, int*);
using EglChooseConfig = unsigned (*)(void*, const int*, void**, int, int*);
using EglGetConfigAttrib = unsigned (*)(void*, void*, int, int*);
using EglSurfaceAttrib = unsigned (*)(void*, void*, int, int);
using GlxGetCurrentContext = void* (*)();
using GlxGetCurrentDisplay = void* (*)();
using GlxGetCurrentDrawable = unsigned long (*)();
using GlxQueryExtensionsString = const char* (*)(void*, int);
using GlxQueryDrawable = void (*)(void*, unsigned long, int, unsigned*);
using GlxQueryContext = int (*)(void*, void*, int, int*);
using GlxGetFBConfigs = void** (*)(void*, int, int*);
using GlxGetFBConfigAttrib = int (*)(void*, void*, int, int*);
using XFreeFunction = int (*)(void*);
#if defined(SDL_VIDEO_DRIVER_X11)
using XGetWindowAttributesFunction = int (*)(Display*, Window, XWindowAttributes*);
using XVisualIDFromVisualFunction = VisualID (*)(Visual*);
#endif

// Matches whole words only, since one extension's name may begin another's. In
// "GLX_EXT_buffer_age_x GLX_EXT_buffer_age" the first hit is followed by '_' and is passed over;
// the search resumes 18 characters on and the second hit, between a space and the end, counts. A
// null list gives false.
bool HasExtension(const char* list, const char* name) {
    const std::size_t n = std::strlen(name);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += n) {
        const bool starts = at == list || at[-1] == ' ';
        if (starts && (at[n] == ' ' || at[n] == '\0')) {
            return true;
        }
    }
    return false;
}

// A library the process has loaded already (by any of `names`), or none; it stays loaded by
// whoever loaded it.
class Loaded {
public:
    explicit Loaded(std::initializer_list<const char*> names) {
#if defined(__linux__)
        for (const char* name : names) {
            // RTLD_NOLOAD returns a handle only for a library that is already in the process, but
            // still adds a reference, which the destructor gives back. The names are tried in
            // order and the first hit is kept.
            if ((_handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) != nullptr) {
                break;
            }
        }
#else
        (void)names;
#endif
    }
    // Not copyable, as two copies would each give back the one reference.
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ~Loaded() {
#if defined(__linux__)
        if (_handle != nullptr) {
            dlclose(_handle);
        }
#endif
    }
    // F has to match the C signature exactly, because nothing checks the cast. A missing library
    // or symbol gives null, so callers test each result before use.
    template <typename F>
    [[nodiscard]] F Get(const char* name) const {
#if defined(__linux__)
        return _handle != nullptr ? reinterpret_cast<F>(dlsym(_handle, name)) : nullptr;
#else
        (void)name;
        return nullptr;
#endif
    }

private:
    void* _handle = nullptr;
};

// The X visual of an SDL window on X11; 0 elsewhere.
unsigned long WindowVisual(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL compares this version with its own before filling the structure, so it must be set
    // before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const Loaded x11{"libX11.so.6"};
    auto attributes = x11.Get<XGetWindowAttributesFunction>("XGetWindowAttributes");
    auto visualId = x11.Get<XVisualIDFromVisualFunction>("XVisualIDFromVisual");
    XWindowAttributes a{};
    // XGetWindowAttributes returns 0 on failure. The checks run left to right, so neither function
    // is called before both are known to exist.
    if (attributes == nullptr || visualId == nullptr ||
        attributes(info.info.x11.display, info.info.x11.window, &a) == 0 || a.visual == nullptr) {
        return 0;
    }
    return visualId(a.visual);
#else
    (void)window;
    return 0;
#endif
}

// The configs of the current GLX context's screen: the context's own, and the one of the
// window's visual. Through GLX which of the two a window's buffers follow is the driver's
// choice (Mesa takes the context's), so what both say is what holds.
struct GlxConfigs {
    void* display = nullptr;
    void** configs = nullptr;
    int count = 0;
    void* context = nullptr;
    void* window = nullptr;
    GlxGetFBConfigAttrib attrib = nullptr;
    XFreeFunction free = nullptr;

    // On any early return configs, context and window stay null and count stays 0, so callers test
    // context and window before they ask for a value.
    GlxConfigs(const Loaded& glx, SDL_Window* sdlWindow) {
        const Loaded x11{"libX11.so.6"};
        auto currentContext = glx.Get<GlxGetCurrentContext>("glXGetCurrentContext");
        auto currentDisplay = glx.Get<GlxGetCurrentDisplay>("glXGetCurrentDisplay");
        auto queryContext = glx.Get<GlxQueryContext>("glXQueryContext");
        auto getConfigs = glx.Get<GlxGetFBConfigs>("glXGetFBConfigs");
        attrib = glx.Get<GlxGetFBConfigAttrib>("glXGetFBConfigAttrib");
        free = x11.Get<XFreeFunction>("XFree");
        if (currentContext == nullptr || currentDisplay == nullptr || queryContext == nullptr ||
            getConfigs == nullptr || attrib == nullptr || free == nullptr) {
            return;
        }
        void* ctx = currentContext();
        display = currentDisplay();
        int visual = 0;
        int screen = 0;
        // glXQueryContext returns 0 on success, unlike the EGL queries, where 0 means failure. A
        // visual of 0 or less could not be told apart from a config without one.
        if (ctx == nullptr || display == nullptr ||
            queryContext(display, ctx, kGlxVisualId, &visual) != 0 ||
            queryContext(display, ctx, kGlxScreen, &screen) != 0 || visual <= 0) {
            return;
        }
        const unsigned long windowVisual = WindowVisual(sdlWindow);
        configs = getConfigs(display, screen, &count);
        // Both matches are looked for in one pass, and they may be the same config. If several
        // configs share a visual, the last one wins. When WindowVisual gave 0 the window's config
        // stays null, because v has to be above 0.
        for (int i = 0; configs != nullptr && i < count; ++i) {
            const int v = Value(configs[i], kGlxVisualId);
            context = v == visual ? configs[i] : context;
            window = v > 0 && static_cast<unsigned long>(v) == windowVisual ? configs[i] : window;
        }
    }
    GlxConfigs(const GlxConfigs&) = delete;
    GlxConfigs& operator=(const GlxConfigs&) = delete;
    ~GlxConfigs() {
        // GLX allocates the array for the caller, and it must go back through XFree. A non-null
        // array implies that free was found, as the constructor checks that first.
        if (configs != nullptr) {
            free(static_cast<void*>(configs));
        }
    }
    // Returns -1 when the attribute cannot be read. Needs attrib, so it is called only after the
    // constructor has found a config.
    [[nodiscard]] int Value(void* config, int attribute) const {
        int value = 0;
        return attrib(display, config, attribute, &value) == 0 ? value : -1;
    }
};

}  // namespace

BackBuffer BackBuffer::Of(SDL_Window* window) {
    BackBuffer b;
    // True means that EGL is what draws here, even if nothing could be learned from it; GLX is
    // then not asked.
    if (!b.AskEgl()) {
        b.AskGlx(window);
    }
    return b;
}

bool BackBuffer::AskEgl() {
    const Loaded egl{"libEGL.so.1"};
    auto eglContext = egl.Get<EglGetCurrentContext>("eglGetCurrentContext");
    // The library may be loaded without being used, so only a current context shows that EGL is
    // drawing.
    if (eglContext == nullptr || eglContext() == nullptr) {
        return false;
    }
    auto display = egl.Get<EglGetCurrentDisplay>("eglGetCurrentDisplay");
    auto current = egl.Get<EglGetCurrentSurface>("eglGetCurrentSurface");
    auto query = egl.Get<EglQuerySurface>("eglQuerySurface");
    auto queryString = egl.Get<EglQueryString>("eglQueryString");
    auto queryContext = egl.Get<EglQueryContext>("eglQueryContext");
    auto chooseConfig = egl.Get<EglChooseConfig>("eglChooseConfig");
    auto configAttrib = egl.Get<EglGetConfigAttrib>("eglGetConfigAttrib");
    auto surfaceAttrib = egl.Get<EglSurfaceAttrib>("eglSurfaceAttrib");
    if (display == nullptr || current == nullptr || query == nullptr || queryString == nullptr ||
        queryContext == nullptr || chooseConfig == nullptr || configAttrib == nullptr ||
        surfaceAttrib == nullptr) {
        return true;
    }
    // Decides how _query and _current are cast back later, so it has to be set along with them.
    _egl = true;
    _display = display();
    void* surface = current(kEglDraw);
    _surface = reinterpret_cast<std::uintptr_t>(surface);
    // These pointers outlive the local handle and stay valid because whoever loaded the library
    // keeps it loaded.
    _query = reinterpret_cast<void*>(query);
    _current = reinterpret_cast<void*>(current);
    if (_display == nullptr || surface == nullptr) {
        return true;
    }
    // Preferred to preserved swaps: it changes nothing on the surface and gives an exact age for
    // each frame.
    if (HasExtension(queryString(_display, kEglExtensions), "EGL_EXT_buffer_age")) {
        _mode = Mode::BufferAge;
        return true;
    }
    // Without buffer age a surface whose config allows it is asked to keep its pixels.
    int id = 0;
    int types = 0;
    int found = 0;
    void* config = nullptr;
    if (queryContext(_display, eglContext(), kEglConfigId, &id) == 0) {
        return true;
    }
    // An id names a single config, so room for one result is enough; the list has to end with
    // kEglNone.
    const std::array<int, 3> wanted{kEglConfigId, id, kEglNone};
    int behaviour = 0;
    // The order matters. The config is found first, then its surface types are tested: 0x0405 has
    // the 0x0400 bit and goes on, 0x0005 stops. Only then is the surface asked to preserve its
    // pixels, as EGL refuses that without the bit. The setting is read back at the end, so the
    // mode rests on what the surface reports and not on the request alone.
    if (chooseConfig(_display, wanted.data(), &config, 1, &found) != 0 && found == 1 &&
        configAttrib(_display, config, kEglSurfaceType, &types) != 0 &&
        (types & kEglSwapBehaviorPreservedBit) != 0 &&
        surfaceAttrib(_display, surface, kEglSwapBehavior, kEglBufferPreserved) != 0 &&
        query(_display, surface, kEglSwapBehavior, &behaviour) != 0 &&
        behaviour == kEglBufferPreserved) {
        _mode = Mode::Kept;
    }
    return true;
}

void BackBuffer::AskGlx(SDL_Window* window) {
    const Loaded glx{"libGL.so.1", "libGLX.so.0"};
    auto glxContext = glx.Get<GlxGetCurrentContext>("glXGetCurrentContext");
    auto display = glx.Get<GlxGetCurrentDisplay>("glXGetCurrentDisplay");
    auto drawable = glx.Get<GlxGetCurrentDrawable>("glXGetCurrentDrawable");
    auto extensions = glx.Get<GlxQueryExtensionsString>("glXQueryExtensionsString");
    auto queryDrawable = glx.Get<GlxQueryDrawable>("glXQueryDrawable");
    auto queryContext = glx.Get<GlxQueryContext>("glXQueryContext");
    // Without a current GLX context or one of these functions the mode is left as it was.
    if (glxContext == nullptr || glxContext() == nullptr || display == nullptr ||
        drawable == nullptr || extensions == nullptr || queryDrawable == nullptr ||
        queryContext == nullptr) {
        return;
    }
    // Stored before the mode is decided, so a mode other than Unknown always comes with a usable
    // surface and both pointers.
    _display = display();
    _surface = drawable();
    _query = reinterpret_cast<void*>(queryDrawable);
    _current = reinterpret_cast<void*>(drawable);
    int screen = 0;
    if (_display == nullptr || _surface == 0 ||
        queryContext(_display, glxContext(), kGlxScreen, &screen) != 0) {
        return;
    }
    // Asking a drawable for an attribute its GLX lacks is an X error, fatal by default: the
    // extension is checked first.
    if (HasExtension(extensions(_display, screen), "GLX_EXT_buffer_age")) {
        _mode = Mode::BufferAge;
        return;
    }
    const GlxConfigs configs(glx, window);
    // Both configs have to report a copying swap, since either may be the one the buffers follow.
    // The null tests come first because Value needs a filled GlxConfigs.
    if (configs.context != nullptr && configs.window != nullptr &&
        configs.Value(configs.context, kGlxSwapMethod) == kGlxSwapCopy &&
        configs.Value(configs.window, kGlxSwapMethod) == kGlxSwapCopy) {
        _mode = Mode::Kept;
    }
}

// Looks for the visual of a config that draws like the window's but copies on swap, for a window
// to be made with. Returns 0 when the current buffer's behaviour is already known, when the
// context and window use different configs, or when no config fits.
unsigned long BackBuffer::CopyingVisual(SDL_Window* window) {
    if (Of(window).Known()) {
        return 0;
    }
    // Only where the context is made from the window's visual (SDL's legacy contexts) does a
    // window of another visual bring a context of its config.
    const Loaded glx{"libGL.so.1", "libGLX.so.0"};
    const GlxConfigs configs(glx, window);
    if (configs.context == nullptr || configs.context != configs.window) {
        return 0;
    }
    for (int i = 0; i < configs.count; ++i) {
        void* other = configs.configs[i];
        // A config without a visual reads 0 here and a failed query -1; no X window can be created
        // from either.
        if (configs.Value(other, kGlxSwapMethod) != kGlxSwapCopy ||
            configs.Value(other, kGlxVisualId) <= 0) {
            continue;
        }
        bool alike = true;
        // An attribute that neither config can report reads -1 on both sides and so counts as
        // equal. The first config to match in all of them is taken.
        for (const int attribute : kGlxLook) {
            alike = alike &&
                    configs.Value(other, attribute) == configs.Value(configs.window, attribute);
        }
        if (alike) {
            return static_cast<unsigned long>(configs.Value(other, kGlxVisualId));
        }
    }
    return 0;
}

int BackBuffer::Age() const {
    // An age is only meaningful for the surface examined by Of; if another is current, the answer
    // is 0, meaning nothing in the buffer can be relied on. Testing Unknown first also avoids
    // calling through _current, which may never have been set.
    if (_mode == Mode::Unknown || CurrentSurface() != _surface) {
        return 0;
    }
    // Pixels kept over a swap are those of the frame just shown, hence 1. An age of 2 from the
    // query would mean the frame before that.
    return _mode == Mode::Kept ? 1 : QueriedAge();
}

std::uintptr_t BackBuffer::CurrentSurface() const {
    if (_egl) {
        return reinterpret_cast<std::uintptr_t>(
            reinterpret_cast<EglGetCurrentSurface>(_current)(kEglDraw));
    }
    return reinterpret_cast<GlxGetCurrentDrawable>(_current)();
}

// Reached only in BufferAge mode, so the extension has been checked and the attribute is one the
// driver knows.
int BackBuffer::QueriedAge() const {
    if (_egl) {
        int age = 0;
        return reinterpret_cast<EglQuerySurface>(_query)(
                   _display, reinterpret_cast<void*>(_surface), kEglBufferAge, &age) != 0
                   ? age
                   : 0;
    }
    // glXQueryDrawable reports no status, so starting at 0 makes an unanswered query read as
    // undefined contents.
    unsigned age = 0;
    reinterpret_cast<GlxQueryDrawable>(_query)(_display, _surface, kGlxBackBufferAge, &age);
    return static_cast<int>(age);
}

const char* BackBuffer::Describe() const {
    switch (_mode) {
        case Mode::BufferAge:
            return "buffer age";
        case Mode::Kept:
            return "kept over a swap";
        case Mode::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace platform::desktop
