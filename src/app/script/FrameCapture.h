#pragma once

#include <SDL.h>

#include <string>

namespace app::script {

// Saves what the renderer has drawn and not yet presented as PNG (after a present, a window's
// back buffer holds nothing defined).
bool SaveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string& error);

}  // namespace app::script
