#include "render/PictureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <SDL_image.h>

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Render {

namespace {

// Levels stop at this size; anything drawn smaller is a speck anyway.
constexpr int kSmallestLevel = 8;

std::uint32_t PixelAt(const SDL_Surface& surface, int x, int y) {
    std::uint32_t pixel = 0;
    const auto* row =
        static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof pixel);
    return pixel;
}

// Averages 2x2 blocks of an ARGB8888 surface, weighting colour by alpha so transparent neighbours do not
// darken the edges.
SurfaceHandle Halve(const SDL_Surface& source) {
    const int width = std::max(1, source.w / 2);
    const int height = std::max(1, source.h / 2);
    SurfaceHandle half(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!half) {
        return half;
    }
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(half->pixels) + static_cast<std::ptrdiff_t>(y) * half->pitch;
        const int y0 = std::min(2 * y, source.h - 1);
        const int y1 = std::min(2 * y + 1, source.h - 1);
        for (int x = 0; x < width; ++x) {
            const int x0 = std::min(2 * x, source.w - 1);
            const int x1 = std::min(2 * x + 1, source.w - 1);
            const std::uint32_t block[4] = {PixelAt(source, x0, y0), PixelAt(source, x1, y0),
                                            PixelAt(source, x0, y1), PixelAt(source, x1, y1)};
            std::uint32_t alpha = 0;
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            for (const std::uint32_t pixel : block) {
                const std::uint32_t a = pixel >> 24;
                alpha += a;
                red += ((pixel >> 16) & 0xFF) * a;
                green += ((pixel >> 8) & 0xFF) * a;
                blue += (pixel & 0xFF) * a;
            }
            std::uint32_t averaged = 0;
            if (alpha > 0) {
                averaged =
                    ((alpha + 2) / 4) << 24 | (red / alpha) << 16 | (green / alpha) << 8 | (blue / alpha);
            }
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &averaged, sizeof averaged);
        }
    }
    return half;
}

}  // namespace

SDL_Texture* Picture::LevelFor(float pixelWidth, float pixelHeight) const {
    if (mLevels.empty()) {
        return nullptr;
    }
    std::size_t level = 0;
    float width = static_cast<float>(mWidth);
    float height = static_cast<float>(mHeight);
    while (level + 1 < mLevels.size() && std::max(1.0f, width / 2) >= pixelWidth &&
           std::max(1.0f, height / 2) >= pixelHeight) {
        width = std::max(1.0f, width / 2);
        height = std::max(1.0f, height / 2);
        ++level;
    }
    return mLevels[level].get();
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path dataDirectory)
    : mRenderer(renderer), mDirectory(std::move(dataDirectory) / "pictures") {}

const Picture* PictureCache::Get(std::string_view name) {
    auto found = mPictures.find(name);
    if (found == mPictures.end()) {
        std::string key(name);
        Picture loaded = Load(key);
        found = mPictures.emplace(std::move(key), std::move(loaded)).first;
    }
    return found->second.mLevels.empty() ? nullptr : &found->second;
}

Picture PictureCache::Load(const std::string& name) const {
    Picture picture;
    // A name may not leave the pictures folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos) {
        Platform::DebugLog::Write(Platform::LogCategory::Interface,
                                  "picture name " + name + " is not allowed");
        return picture;
    }
    const std::filesystem::path path = mDirectory / (name + ".png");
    SurfaceHandle file(IMG_Load(path.string().c_str()));
    SurfaceHandle level(file ? SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    if (!level) {
        Platform::DebugLog::Write(
            Platform::LogCategory::Interface,
            "picture " + name + " is not drawn: " + path.string() + ": " + IMG_GetError());
        return picture;
    }
    picture.mWidth = level->w;
    picture.mHeight = level->h;
    picture.mOpaque = true;
    for (int y = 0; y < level->h && picture.mOpaque; ++y) {
        for (int x = 0; x < level->w; ++x) {
            if (PixelAt(*level, x, y) >> 24 != 0xFF) {
                picture.mOpaque = false;
                break;
            }
        }
    }
    while (level) {
        TextureHandle texture(SDL_CreateTextureFromSurface(mRenderer, level.get()));
        if (!texture) {
            break;
        }
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        picture.mLevels.push_back(std::move(texture));
        if (std::max(level->w, level->h) <= kSmallestLevel) {
            break;
        }
        level = Halve(*level);
    }
    if (picture.mLevels.empty()) {
        Platform::DebugLog::Write(Platform::LogCategory::Interface,
                                  "picture " + name + " is not drawn: " + std::string(SDL_GetError()));
    }
    return picture;
}

}  // namespace Qel::Kestrav::Vantora::Render
