/*
 * Draws white rings and discs on the CPU, turns them into alpha-blended textures and keeps them by
 * radius and thickness. A request is clamped first, then packed into a key, and only a miss draws
 * anything.
 */
#include "render/CornerCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qel::Kestrav::Vantora::Render {

namespace {

// Animated sizes could make one ring per frame; past this many the cache starts again.
constexpr std::size_t kMaxRings = 512;
// Samples per pixel side when measuring coverage.
constexpr int kSamples = 4;

}  // namespace

SDL_Texture* CornerCache::Get(int radius, int thickness) {
    radius = std::clamp(radius, 1, kMaxRadius);
    thickness = std::clamp(thickness, 1, radius);
    // After clamping both numbers fit in 16 bits, so no two rings share a key: radius 10 with
    // thickness 2 gives 0x000A0002.
    const std::uint32_t key =
        static_cast<std::uint32_t>(radius) << 16 | static_cast<std::uint32_t>(thickness);
    auto found = mRings.find(key);
    if (found == mRings.end()) {
        if (mRings.size() >= kMaxRings) {
            // Lets go of the textures handed out so far, so a pointer from Get() holds only until
            // a later miss finds the cache full.
            mRings.clear();
        }
        // A null from Make() is kept too, so a failed ring is not tried again until the cache is
        // cleared.
        found = mRings.emplace(key, Make(radius, thickness)).first;
    }
    return found->second.get();
}

TextureHandle CornerCache::Make(int radius, int thickness) const {
    const int size = 2 * radius;
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return nullptr;
    }
    const float outer = static_cast<float>(radius);
    const float inner = static_cast<float>(radius - thickness);
    const float centre = static_cast<float>(radius);
    for (int y = 0; y < size; ++y) {
        auto* row =
            static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < size; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float dx =
                        static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples - centre;
                    const float dy =
                        static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples - centre;
                    const float distance = std::sqrt(dx * dx + dy * dy);
                    // When thickness equals radius, inner is 0 and the second test passes
                    // everywhere, which gives the disc.
                    inside += distance <= outer && distance >= inner ? 1 : 0;
                }
            }
            // Of 16 samples, 8 inside give 8 * 255 / 16 = 127, and all 16 give 255.
            const std::uint32_t alpha = static_cast<std::uint32_t>(inside * 255 / (kSamples * kSamples));
            const std::uint32_t pixel = alpha << 24 | 0xFFFFFF;
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &pixel, sizeof pixel);
        }
    }
    TextureHandle texture(SDL_CreateTextureFromSurface(mRenderer, surface.get()));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    }
    return texture;
}

}  // namespace Qel::Kestrav::Vantora::Render
