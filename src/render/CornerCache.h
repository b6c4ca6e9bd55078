#pragma once

#include <cstdint>
#include <unordered_map>

#include <SDL.h>

#include "render/SdlHandles.h"

namespace Qel::Kestrav::Vantora::Render {

// Smooth round corners as small textures: the software renderer blits them far faster than it fills the
// many small blended triangles a curve would take.
class CornerCache {
public:
    static constexpr int kMaxRadius = 256;

    explicit CornerCache(SDL_Renderer* renderer) : mRenderer(renderer) {}
    CornerCache(const CornerCache&) = delete;
    CornerCache& operator=(const CornerCache&) = delete;

    // A white ring 2 * radius pixels across whose alpha is how much of each pixel lies between radius -
    // thickness and radius from the centre; a thickness of radius or more gives a disc. Radius is clamped to
    // 1..kMaxRadius. Null if the texture cannot be made.
    SDL_Texture* Get(int radius, int thickness);

private:
    TextureHandle Make(int radius, int thickness) const;

    SDL_Renderer* mRenderer;
    std::unordered_map<std::uint32_t, TextureHandle> mRings;
};

}  // namespace Qel::Kestrav::Vantora::Render
