/*
 * Turns named image files or supplied image bytes into chains of ever smaller textures, and makes
 * exact-size, turned copies of pictures that hold still. Get() loads a picture once and hands out
 * a pointer to it, and that pointer's address then keys the copies made by Fitted(). BeginFrame()
 * advances the frame number by which Fitted() tells a steady request from a changing one and
 * TrimFitted() finds the copy unused for longest. Pixels are handled as ARGB8888 throughout, and
 * Halve() serves both the levels and the smoothing of the copies.
 */
#include "render/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include <SDL_image.h>

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Render {

namespace {

// Levels stop at this size; anything drawn smaller is a speck anyway.
constexpr int kSmallestLevel = 8;
// Pictures made to measure are drawn this many times larger and then halved, which smooths their edges.
constexpr int kSupersample = 2;
// Requests not repeated on the next frame are forgotten this often (in frames).
constexpr std::uint64_t kForgetEvery = 64;

// Expects a format of four bytes per pixel and a position inside the surface. Rows are found by
// pitch, since they may be padded.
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
    // A side never falls below 1, so a thin strip can go on shrinking along its length. An odd
    // last column or row is left out: 5 pixels become 2, made from the first 4.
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
            // The clamp matters only for a source one pixel wide, where both columns are column 0
            // and it simply counts twice.
            const int x0 = std::min(2 * x, source.w - 1);
            const int x1 = std::min(2 * x + 1, source.w - 1);
            const std::uint32_t block[4] = {PixelAt(source, x0, y0), PixelAt(source, x1, y0),
                                            PixelAt(source, x0, y1), PixelAt(source, x1, y1)};
            // The colour sums reach at most 4 * 255 * 255 = 260100, well within 32 bits.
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
            // A fully transparent block has no weight to divide by and stays 0. One opaque red
            // pixel among three clear ones gives alpha (255 + 2) / 4 = 64 and red 255 * 255 / 255
            // = 255: fainter, but not darker.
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

// Steps down while the next halving still covers the wanted size on both sides. For a 256 x 256
// picture drawn at 50 x 50, it passes 128 and 64 and stops before 32, giving level 2.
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
    // Asked on every call, not just on a miss, because a changed revision is how a replaced
    // picture is noticed.
    const Ui::Stage::SuppliedPicture* supplied =
        mSupplier != nullptr ? mSupplier->FindSuppliedPicture(name) : nullptr;
    auto found = mPictures.find(name);
    if (found != mPictures.end() && supplied != nullptr &&
        found->second.mSuppliedRevision != supplied->mRevision) {
        // Made-to-measure copies of the replaced picture go with it.
        std::erase_if(mFitted, [&found](const auto& entry) { return entry.first.picture == &found->second; });
        // Must come after the copies are dropped: the test above needs this entry's address, and a
        // later picture could be given the same address and match the old keys.
        mPictures.erase(found);
        found = mPictures.end();
    }
    if (found == mPictures.end()) {
        std::string key(name);
        Picture loaded = supplied != nullptr ? LoadSupplied(key, *supplied) : Load(key);
        // The map does not move its elements when it grows, so the pointer returned below, and the
        // keys in mFitted that hold it, last until this entry is erased.
        found = mPictures.emplace(std::move(key), std::move(loaded)).first;
    }
    // An entry without levels stands for a failed load; keeping it stops the file from being read
    // and logged again on each request.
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
    picture.mPath = path;
    MakeLevels(picture, std::move(level));
    // The file was read, but not even the first texture could be made, so the reason comes from
    // SDL rather than from the image library.
    if (picture.mLevels.empty()) {
        Platform::DebugLog::Write(Platform::LogCategory::Interface,
                                  "picture " + name + " is not drawn: " + std::string(SDL_GetError()));
    }
    return picture;
}

Picture PictureCache::LoadSupplied(const std::string& name,
                                   const Ui::Stage::SuppliedPicture& supplied) const {
    Picture picture;
    // Set before anything can fail, so that bytes that cannot be decoded are not tried again until
    // their revision changes.
    picture.mSuppliedRevision = supplied.mRevision;
    // The stream borrows the supplied bytes, which are needed only until decoding ends in this
    // call; the 1 below closes the stream.
    SDL_RWops* bytes = SDL_RWFromConstMem(supplied.mBytes.data(), static_cast<int>(supplied.mBytes.size()));
    SurfaceHandle file(bytes != nullptr ? IMG_Load_RW(bytes, 1) : nullptr);
    SurfaceHandle level(file ? SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    if (!level) {
        Platform::DebugLog::Write(Platform::LogCategory::Interface,
                                  "picture " + name + " is not drawn: " + IMG_GetError());
        return picture;
    }
    MakeLevels(picture, std::move(level));
    return picture;
}

// Needs a non-null ARGB8888 surface, which it uses up. The size recorded is that of the full
// picture, from which LevelFor() works out the others.
void PictureCache::MakeLevels(Picture& picture, SurfaceHandle level) const {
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
            // Levels already made are kept, so the picture is still drawable; failing on the first
            // one leaves none, which Get() reports as null.
            break;
        }
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        picture.mLevels.push_back(std::move(texture));
        // Tested after the level is stored, so even a tiny picture has one. A 100 x 40 picture
        // gets 100 x 40, 50 x 20, 25 x 10, 12 x 5 and 6 x 2.
        if (std::max(level->w, level->h) <= kSmallestLevel) {
            break;
        }
        level = Halve(*level);
    }
}

// Equal keys hash alike because the angle is a whole number; going through unsigned gives negative
// angles a defined value.
std::size_t PictureCache::FittedKeyHash::operator()(const FittedKey& key) const {
    std::size_t hash = std::hash<const void*>{}(key.picture);
    for (const int part : {key.width, key.height, key.angle}) {
        hash = hash * 0x100000001B3ull ^ static_cast<std::size_t>(static_cast<unsigned>(part));
    }
    return hash;
}

// Call once per frame, before that frame's Fitted() calls. Entries asked for on the frame just
// ended are spared, as they may be made on this one: at frame 64, one last asked for at 63 stays
// and one from 62 goes.
void PictureCache::BeginFrame() {
    ++mFrame;
    if (mFrame % kForgetEvery == 0) {
        std::erase_if(mFitted, [this](const auto& entry) {
            return !entry.second.made && entry.second.lastAsked + 1 < mFrame;
        });
    }
}

FittedPicture PictureCache::Fitted(const Picture& picture, int width, int height, float degrees) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Folds whole turns together and rounds away float noise, so equal-looking angles share a
    // copy: 450 degrees becomes 9000 and 350 becomes -1000.
    const int angle =
        static_cast<int>(std::lround(std::remainder(static_cast<double>(degrees), 360.0) * 100));
    // A new entry's lastAsked is 0. BeginFrame() must have run once by now, taking mFrame to 2, or
    // that 0 would pass for a request on the frame before.
    FittedEntry& entry = mFitted[FittedKey{&picture, width, height, angle}];
    // Only the first request in a frame decides; repeats within it must not count as a second
    // frame.
    if (entry.lastAsked != mFrame) {
        const bool askedBefore = entry.lastAsked + 1 == mFrame;
        entry.lastAsked = mFrame;
        if (!entry.made && askedBefore) {
            entry = Fit(picture, width, height, static_cast<float>(angle) / 100);
            // The assignment above replaced the whole entry, so its marks are set again. This one
            // must precede TrimFitted(), which spares entries asked for this frame and so keeps
            // the reference valid.
            entry.lastAsked = mFrame;
            entry.made = true;
            mFittedBytes += entry.bytes;
            TrimFitted();
        }
    }
    return {entry.texture.get(), entry.width, entry.height};
}

// Each round scans the whole map for the texture asked for longest ago. Copies in use this frame
// are never dropped, so the total may stay over budget when nothing else is left to free.
void PictureCache::TrimFitted() {
    while (mFittedBytes > kFittedBudget) {
        auto oldest = mFitted.end();
        for (auto it = mFitted.begin(); it != mFitted.end(); ++it) {
            if (it->second.texture && it->second.lastAsked != mFrame &&
                (oldest == mFitted.end() || it->second.lastAsked < oldest->second.lastAsked)) {
                oldest = it;
            }
        }
        if (oldest == mFitted.end()) {
            return;
        }
        mFittedBytes -= oldest->second.bytes;
        mFitted.erase(oldest);
    }
}

// Shrinks the source near the wanted size, draws it turned on a canvas of twice the final size,
// then halves that. On an early failure the entry comes back with no texture and zero bytes, and
// Fitted() marks it as made.
PictureCache::FittedEntry PictureCache::Fit(const Picture& picture, int width, int height,
                                            float degrees) const {
    FittedEntry fitted;
    // The picture's pixels are read again from its file: keeping them in memory for the rare copy made to
    // measure would double what every picture costs.
    SurfaceHandle file(IMG_Load(picture.mPath.string().c_str()));
    SurfaceHandle source(file ? SDL_ConvertSurfaceFormat(file.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    if (!source) {
        return fitted;
    }
    const float drawWidth = static_cast<float>(width * kSupersample);
    const float drawHeight = static_cast<float>(height * kSupersample);
    // Drawing from a much larger source would skip pixels. A 400 x 400 picture wanted at 50 x 50
    // is drawn at 100 x 100, so it is halved twice and stops at 100.
    while (std::max(source->w, source->h) > kSmallestLevel &&
           static_cast<float>(source->w / 2) >= drawWidth &&
           static_cast<float>(source->h / 2) >= drawHeight) {
        source = Halve(*source);
        if (!source) {
            return fitted;
        }
    }
    const double radians = static_cast<double>(degrees) * std::numbers::pi / 180;
    const float cosine = static_cast<float>(std::cos(radians));
    const float sine = static_cast<float>(std::sin(radians));
    // Even, so that halving keeps the centre where it is.
    const auto evenCeil = [](float value) { return 2 * static_cast<int>(std::ceil(value / 2 - 1e-3f)); };
    // The upright box around the turned picture. At 90 degrees a 100 x 50 copy, drawn at 200 x
    // 100, needs 100 x 200; the small allowance in evenCeil keeps a cosine that is not quite 0
    // from adding two pixels.
    const int boxWidth = std::max(2, evenCeil(std::abs(drawWidth * cosine) + std::abs(drawHeight * sine)));
    const int boxHeight = std::max(2, evenCeil(std::abs(drawWidth * sine) + std::abs(drawHeight * cosine)));
    SurfaceHandle canvas(
        SDL_CreateRGBSurfaceWithFormat(0, boxWidth, boxHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!canvas) {
        return fitted;
    }
    SDL_FillRect(canvas.get(), nullptr, 0);
    // A renderer of its own paints into the canvas, leaving the target and state of mRenderer
    // alone. Its textures belong to it, so the result goes back through a surface.
    SDL_Renderer* painter = SDL_CreateSoftwareRenderer(canvas.get());
    if (!painter) {
        return fitted;
    }
    if (SDL_Texture* texture = SDL_CreateTextureFromSurface(painter, source.get())) {
        // Copied, not blended: the canvas is transparent and must keep the picture's own alpha.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const float centreX = static_cast<float>(boxWidth) / 2;
        const float centreY = static_cast<float>(boxHeight) / 2;
        const float corners[4][2] = {{-drawWidth / 2, -drawHeight / 2},
                                     {drawWidth / 2, -drawHeight / 2},
                                     {drawWidth / 2, drawHeight / 2},
                                     {-drawWidth / 2, drawHeight / 2}};
        const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            const float x = corners[i][0];
            const float y = corners[i][1];
            // Turns each corner about the canvas centre. As y grows downwards, a positive angle
            // turns clockwise on screen.
            vertices[i] = SDL_Vertex{{centreX + x * cosine - y * sine, centreY + x * sine + y * cosine},
                                     {255, 255, 255, 255},
                                     uv[i]};
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(painter, texture, vertices, 4, indices, 6);
        // Drawing may only have been queued; it must reach the canvas before the texture goes and
        // Halve() reads the pixels.
        SDL_RenderFlush(painter);
        SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(painter);
    SurfaceHandle result = Halve(*canvas);
    if (!result) {
        return fitted;
    }
    fitted.texture.reset(SDL_CreateTextureFromSurface(mRenderer, result.get()));
    if (fitted.texture) {
        SDL_SetTextureBlendMode(fitted.texture.get(), SDL_BLENDMODE_BLEND);
        fitted.width = result->w;
        fitted.height = result->h;
        // Four bytes per pixel, counted only when a texture exists, so a failed copy takes nothing
        // from the budget.
        fitted.bytes = static_cast<std::size_t>(result->w) * static_cast<std::size_t>(result->h) * 4;
    }
    return fitted;
}

}  // namespace Qel::Kestrav::Vantora::Render
