#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include <SDL_ttf.h>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Render {

// The game's typeface, regular and bold, read once from <data>/fonts and opened per pixel size on demand.
class FontSet {
public:
    static constexpr int kMaxPixelSize = 512;

    explicit FontSet(std::filesystem::path dataDirectory);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Reads both font files; a missing or unusable one is an error naming its path. Calling it again after
    // success does nothing.
    Platform::Status Load();
    bool IsLoaded() const { return mLoaded; }

    // The font at pixelSize (clamped to 1..kMaxPixelSize), kept once opened; null before a successful Load().
    TTF_Font* Get(int pixelSize, bool bold);

private:
    struct FontCloser {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;

    struct Face {
        std::filesystem::path path;
        // FreeType reads glyphs from this buffer for as long as any of the face's fonts is open.
        std::vector<unsigned char> file;
        std::vector<FontHandle> bySize;
    };

    Platform::Status LoadFace(Face& face);
    TTF_Font* Open(Face& face, int pixelSize);

    std::array<Face, 2> mFaces;
    bool mTtfStarted = false;
    bool mLoaded = false;
};

}  // namespace Qel::Kestrav::Vantora::Render
