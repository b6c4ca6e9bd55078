#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "render/SdlHandles.h"

namespace Qel::Kestrav::Vantora::Render {

// One picture as textures: the file as it is and its successive halvings, so that a small on-screen copy
// is stretched from a level near its size instead of skipping most of the source's pixels.
class Picture {
public:
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The smallest level still at least pixelWidth x pixelHeight (the full picture when it is smaller).
    SDL_Texture* LevelFor(float pixelWidth, float pixelHeight) const;
    std::size_t LevelCount() const { return mLevels.size(); }
    // Every pixel fully covers what lies below.
    bool IsOpaque() const { return mOpaque; }

private:
    friend class PictureCache;

    int mWidth = 0;
    int mHeight = 0;
    bool mOpaque = false;
    std::vector<TextureHandle> mLevels;
};

// Pictures by name from <data>/pictures/<name>.png, loaded on first use and kept. A picture that cannot be
// loaded is logged once and then stays absent.
class PictureCache {
public:
    PictureCache(SDL_Renderer* renderer, std::filesystem::path dataDirectory);

    // Null for a picture that cannot be loaded.
    const Picture* Get(std::string_view name);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    Picture Load(const std::string& name) const;

    SDL_Renderer* mRenderer;
    std::filesystem::path mDirectory;
    std::unordered_map<std::string, Picture, NameHash, std::equal_to<>> mPictures;
};

}  // namespace Qel::Kestrav::Vantora::Render
