/*
 * Ties SDL textures and surfaces to unique_ptr, so that each owned object is released by its
 * matching SDL call when its handle goes.
 */
#pragma once

#include <memory>

#include <SDL.h>

namespace Qel::Kestrav::Vantora::Render {

struct TextureDestroyer {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDestroyer>;

struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceFreer>;

}  // namespace Qel::Kestrav::Vantora::Render
