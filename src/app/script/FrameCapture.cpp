/*
 * Copies the renderer's current pixels into a temporary 32-bit surface and writes that as a PNG,
 * leaving the reason in `error` when a step fails.
 */
#include "app/script/FrameCapture.h"

#include <SDL_image.h>

#include <memory>

namespace app::script {

bool SaveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string& error) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) {
        error = std::string("cannot read the frame back: ") + SDL_GetError();
        return false;
    }
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    // The null test comes first, so a failed allocation ends the condition before
    // `surface->pixels` is read; SDL_GetError covers both failures.
    if (surface == nullptr || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32,
                                                   surface->pixels, surface->pitch) != 0) {
        error = std::string("cannot read the frame back: ") + SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace app::script
