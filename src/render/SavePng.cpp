/*
 * Copies what the renderer currently shows into a surface in main memory and encodes that surface
 * as a PNG, ending at the first step that fails with an error status that names the path.
 */
#include "render/SavePng.h"

#include <SDL_image.h>

#include "render/SdlHandles.h"

namespace Qel::Kestrav::Vantora::Render {

Platform::Status SavePng(SDL_Renderer* renderer, const std::string& path) {
    int width = 0;
    int height = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        return Platform::Status::Error("cannot read the screen for " + path + ": " + SDL_GetError());
    }
    SurfaceHandle shot(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    // The read is given the surface's own format and pitch, so rows land where the encoder expects
    // them.
    if (!shot ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch) != 0) {
        return Platform::Status::Error("cannot read the screen for " + path + ": " + SDL_GetError());
    }
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        return Platform::Status::Error("cannot write " + path + ": " + IMG_GetError());
    }
    return Platform::Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Render
