/*
 * Reads two font files into memory, then opens a font from those bytes the first time a size is
 * wanted. Load() must succeed before Get() hands out anything. Both go through Open(), which fills
 * one slot per pixel size, so later requests for that size cost only an index.
 */
#include "render/FontSet.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace Qel::Kestrav::Vantora::Render {

namespace {

// The size opened by Load() to prove a file is a font.
constexpr int kProbeSize = 16;

}  // namespace

FontSet::FontSet(std::filesystem::path dataDirectory) {
    mFaces[0].path = dataDirectory / "fonts" / "VantoraSans.ttf";
    // Index 1 is the bold face, as Get() expects. The directory is moved from here, so this must
    // stay its last use.
    mFaces[1].path = std::move(dataDirectory) / "fonts" / "VantoraSans-Bold.ttf";
}

FontSet::~FontSet() {
    // Fonts must close before the library they belong to shuts down.
    for (Face& face : mFaces) {
        face.bySize.clear();
    }
    if (mTtfStarted) {
        TTF_Quit();
    }
}

Platform::Status FontSet::Load() {
    if (mLoaded) {
        return Platform::Status::Ok();
    }
    // Kept apart from mLoaded so that a retry after a failed font file does not start the library
    // twice; the destructor quits it once.
    if (!mTtfStarted) {
        if (TTF_Init() != 0) {
            return Platform::Status::Error(std::string("cannot start the font library: ") + TTF_GetError());
        }
        mTtfStarted = true;
    }
    for (Face& face : mFaces) {
        if (Platform::Status status = LoadFace(face); !status) {
            return status;
        }
    }
    mLoaded = true;
    return Platform::Status::Ok();
}

Platform::Status FontSet::LoadFace(Face& face) {
    std::ifstream in(face.path, std::ios::binary);
    if (!in) {
        return Platform::Status::Error("cannot read font file " + face.path.string());
    }
    face.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    face.bySize.clear();
    // Slots are indexed by pixel size itself, hence the extra one; slot 0 stays unused because
    // Get() clamps to at least 1.
    face.bySize.resize(kMaxPixelSize + 1);
    if (face.file.empty() || !Open(face, kProbeSize)) {
        face.file.clear();
        return Platform::Status::Error("font file " + face.path.string() +
                                       " is not usable: " + TTF_GetError());
    }
    return Platform::Status::Ok();
}

TTF_Font* FontSet::Open(Face& face, int pixelSize) {
    FontHandle& slot = face.bySize[static_cast<std::size_t>(pixelSize)];
    if (!slot) {
        // The stream borrows face.file rather than copying it, and the 1 below hands the stream to
        // the font to close. A failed open leaves the slot null, so the next request tries again.
        SDL_RWops* source = SDL_RWFromConstMem(face.file.data(), static_cast<int>(face.file.size()));
        // At the library's 72 dpi a point is a pixel.
        slot.reset(source ? TTF_OpenFontRW(source, 1, pixelSize) : nullptr);
    }
    return slot.get();
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
    if (!mLoaded) {
        return nullptr;
    }
    return Open(mFaces[bold ? 1 : 0], std::clamp(pixelSize, 1, kMaxPixelSize));
}

}  // namespace Qel::Kestrav::Vantora::Render
