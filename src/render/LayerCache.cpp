#include "render/LayerCache.h"

#include <cmath>

namespace Qel::Kestrav::Vantora::Render {
namespace {

// Far below what moves a pixel; float noise from a different route to the same map stays under it.
constexpr float kTolerance = 1e-3f;
// Larger views are drawn directly rather than held as pictures of many megabytes.
constexpr long long kMaxLayerPixels = 2048LL * 2048LL;

bool Near(float a, float b) {
    return std::abs(a - b) <= kTolerance;
}

// The format pixels are copied to fastest: the window's, when there is one.
std::uint32_t LayerFormat(SDL_Renderer* renderer) {
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        const std::uint32_t format = SDL_GetWindowPixelFormat(window);
        if (format != SDL_PIXELFORMAT_UNKNOWN) {
            return format;
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

bool LayerKey::Matches(const LayerKey& other) const {
    const Ui::Transform& m = map;
    const Ui::Transform& o = other.map;
    return revision == other.revision && width == other.width && height == other.height && Near(m.a, o.a) &&
           Near(m.b, o.b) && Near(m.c, o.c) && Near(m.d, o.d) && Near(m.tx, o.tx) && Near(m.ty, o.ty);
}

LayerCache::LayerCache(SDL_Renderer* renderer)
    : mRenderer(renderer),
      mSupported(renderer != nullptr && SDL_RenderTargetSupported(renderer) == SDL_TRUE),
      mFormat(renderer != nullptr ? LayerFormat(renderer) : std::uint32_t{SDL_PIXELFORMAT_ARGB8888}) {}

LayerCache::Layer LayerCache::Get(const Ui::View& view, const LayerKey& key) {
    if (!mSupported || key.width <= 0 || key.height <= 0 ||
        static_cast<long long>(key.width) * key.height > kMaxLayerPixels) {
        return {};
    }
    Entry& entry = mEntries[&view];
    // The view is only looked at, never changed; the reference tells a new view at the same address apart.
    Ui::View* self = &const_cast<Ui::View&>(view);
    entry.lastFrame = mFrame;
    if (entry.view.Get() != self) {
        entry = Entry{Ui::ViewRef(*self), key, nullptr, mFrame};
        return {};
    }
    // Entries not asked for in a frame are gone, so a match here was seen the frame before.
    if (entry.key.Matches(key)) {
        if (entry.texture) {
            return {entry.texture.get(), true};
        }
        entry.texture.reset(SDL_CreateTexture(mRenderer, mFormat, SDL_TEXTUREACCESS_TARGET,
                                              key.width + 2 * kLayerMargin, key.height + 2 * kLayerMargin));
        return {entry.texture.get(), false};
    }
    // Changed since it was last drawn: drawn directly until it holds still.
    entry.key = key;
    entry.texture.reset();
    return {};
}

void LayerCache::Drop(const Ui::View& view) {
    mEntries.erase(&view);
}

void LayerCache::EndFrame() {
    std::erase_if(mEntries, [this](const auto& entry) { return entry.second.lastFrame != mFrame; });
    ++mFrame;
}

}  // namespace Qel::Kestrav::Vantora::Render
