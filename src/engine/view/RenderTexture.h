#pragma once

#include <cstdint>
#include <string>

namespace engine {

// An off-screen picture a camera draws into and a RawImage shows. The engine keeps its size
// and identity only; the renderer gives it pixels and makes them anew whenever the size
// changes. Owned by whoever made it; cameras and images borrow it.
class RenderTexture {
public:
    // Sizes below one pixel become one.
    RenderTexture(int width, int height, std::string name = {});
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    [[nodiscard]] int Width() const { return _width; }
    [[nodiscard]] int Height() const { return _height; }
    // Unique for the process, so a renderer never mistakes a new texture at a freed address
    // for an old one.
    [[nodiscard]] std::uint64_t Id() const { return _id; }
    void Resize(int width, int height);

    std::string name;
    // Kept at the screen's size by the frame loop (just before drawing), so a window resize
    // never stretches what the camera draws.
    bool followsScreen = false;

private:
    int _width;
    int _height;
    std::uint64_t _id;
};

}  // namespace engine
