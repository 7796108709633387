/*
 * Keeps sizes at one pixel or more; resizing leaves the id unchanged.
 */
#include "engine/view/RenderTexture.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace engine {

namespace {
// Atomic, so textures made on different threads still get different ids.
std::atomic<std::uint64_t> nextId{1};
}  // namespace

RenderTexture::RenderTexture(int width, int height, std::string name)
    : name(std::move(name)),
      _width(std::max(width, 1)),
      _height(std::max(height, 1)),
      _id(nextId.fetch_add(1)) {}

void RenderTexture::Resize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

}  // namespace engine
