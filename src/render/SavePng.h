#pragma once

#include <string>

#include <SDL.h>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Render {

// Reads back what the renderer has drawn (as opaque RGB, so blended text keeps no stray alpha) and writes it
// as a PNG file.
Platform::Status SavePng(SDL_Renderer* renderer, const std::string& path);

}  // namespace Qel::Kestrav::Vantora::Render
