#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "render/SdlHandles.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Render {

// One picture as textures: the file as it is and its successive halvings, so that a small on-screen copy
// is stretched from a level near its size instead of skipping most of the source's pixels.
class Picture {
public:
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The smallest level still at least pixelWidth x pixelHeight (the full picture when it is smaller).
    SDL_Texture* LevelFor(float pixelWidth, float pixelHeight) const;
    // Every pixel fully covers what lies below.
    bool IsOpaque() const { return mOpaque; }

private:
    friend class PictureCache;

    // Empty for a supplied picture, which is never made to measure.
    std::filesystem::path mPath;
    // Of the supplied picture it was made from.
    std::uint64_t mSuppliedRevision = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mOpaque = false;
    std::vector<TextureHandle> mLevels;
};

// A picture made to measure: scaled and turned once, then copied pixel for pixel.
struct FittedPicture {
    SDL_Texture* texture = nullptr;
    // Of its bounding box.
    int width = 0;
    int height = 0;
};

// Pictures by name from <data>/pictures/<name>.png, loaded on first use and kept. A picture that cannot be
// loaded is logged once and then stays absent.
//
// Large or turned pictures that stay put can also be had made to measure: stretching or turning every frame
// is what costs the software renderer most. Those copies live within a byte budget, least recently drawn
// going first.
class PictureCache {
public:
    static constexpr std::size_t kFittedBudget = std::size_t{16} << 20;

    PictureCache(SDL_Renderer* renderer, std::filesystem::path dataDirectory);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Null for a picture that cannot be loaded.
    const Picture* Get(std::string_view name);
    // The stage whose supplied pictures come before the pictures folder's; null for none.
    void SetSupplier(const Ui::Stage* stage) { mSupplier = stage; }

    // Starts the next frame for Fitted().
    void BeginFrame();
    // picture at width x height pixels, turned clockwise by degrees about its centre. Empty until it was
    // asked for on the frame before too, so a picture whose size or angle animates is never copied.
    FittedPicture Fitted(const Picture& picture, int width, int height, float degrees);
    std::size_t FittedBytes() const { return mFittedBytes; }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    struct FittedKey {
        const Picture* picture;
        int width;
        int height;
        // Hundredths of a degree.
        int angle;
        friend bool operator==(const FittedKey&, const FittedKey&) = default;
    };
    struct FittedKeyHash {
        std::size_t operator()(const FittedKey& key) const;
    };
    struct FittedEntry {
        std::uint64_t lastAsked = 0;
        TextureHandle texture;
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
        // Made, or failed to be made: never tried again either way.
        bool made = false;
    };

    Picture Load(const std::string& name) const;
    Picture LoadSupplied(const std::string& name, const Ui::Stage::SuppliedPicture& supplied) const;
    // Makes the picture's levels from its full-size pixels.
    void MakeLevels(Picture& picture, SurfaceHandle level) const;
    FittedEntry Fit(const Picture& picture, int width, int height, float degrees) const;
    void TrimFitted();

    SDL_Renderer* mRenderer;
    std::filesystem::path mDirectory;
    std::unordered_map<std::string, Picture, NameHash, std::equal_to<>> mPictures;
    const Ui::Stage* mSupplier = nullptr;
    std::unordered_map<FittedKey, FittedEntry, FittedKeyHash> mFitted;
    std::size_t mFittedBytes = 0;
    std::uint64_t mFrame = 1;
};

}  // namespace Qel::Kestrav::Vantora::Render
