/*
 * Renders runs of text to textures and keeps them for reuse within a byte budget. Get looks a run
 * up in mIndex and moves a hit to the front of mEntries; on a miss it adds an entry, has Render
 * fill it and calls Evict to drop entries from the back. The list owns the text that the index
 * keys view, so the two must change together and in the right order.
 */
#include "render/TextCache.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace Qel::Kestrav::Vantora::Render {

namespace {

// Counted for every entry, textureless ones included, so their number is bounded too.
constexpr std::size_t kEntryOverhead = 256;

// The 32-bit surface turned clockwise by quarterTurns (1..3).
SurfaceHandle Turned(const SDL_Surface& source, int quarterTurns) {
    // An odd number of turns swaps the sides. A source 3 wide and 2 high turned once becomes 2
    // wide and 3 high, and its bottom-left pixel (0, 1) lands at the top left.
    const bool sideways = quarterTurns % 2 == 1;
    const int width = sideways ? source.h : source.w;
    const int height = sideways ? source.w : source.h;
    SurfaceHandle turned(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, source.format->format));
    if (!turned) {
        return turned;
    }
    const auto* from = static_cast<const std::uint8_t*>(source.pixels);
    auto* to = static_cast<std::uint8_t*>(turned->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sourceX = x;
            int sourceY = y;
            if (quarterTurns == 1) {
                sourceX = y;
                sourceY = source.h - 1 - x;
            } else if (quarterTurns == 2) {
                sourceX = source.w - 1 - x;
                sourceY = source.h - 1 - y;
            } else {
                sourceX = source.w - 1 - y;
                sourceY = x;
            }
            // Rows are stepped by each surface's own pitch, which may exceed width times 4.
            std::memcpy(
                to + static_cast<std::ptrdiff_t>(y) * turned->pitch + static_cast<std::ptrdiff_t>(x) * 4,
                from + static_cast<std::ptrdiff_t>(sourceY) * source.pitch +
                    static_cast<std::ptrdiff_t>(sourceX) * 4,
                4);
        }
    }
    return turned;
}

}  // namespace

std::size_t TextCache::KeyHash::operator()(const Key& key) const {
    const std::size_t text = std::hash<std::string_view>{}(key.text);
    // Turns 0 to 3 and the bold bit together stay below 8, so they never run into the size: size
    // 20, one turn, bold gives 160 + 2 + 1 = 163.
    const std::size_t style = static_cast<std::size_t>(key.pixelSize) * 8 +
                              static_cast<std::size_t>(key.quarterTurns) * 2 + (key.bold ? 1 : 0);
    return text ^ style * 0x9E3779B97F4A7C15ull;
}

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t budgetBytes)
    : mRenderer(renderer), mFonts(fonts), mBudget(budgetBytes) {}

RenderedText TextCache::Get(std::string_view text, int pixelSize, bool bold, int quarterTurns) {
    // Brings any count into 0 to 3, so -1 becomes 3 and 5 becomes 1, and equal turns share one
    // entry.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    const auto found = mIndex.find(Key{text, pixelSize, bold, quarterTurns});
    if (found != mIndex.end()) {
        // Splicing moves the node without copying it, so the iterator in mIndex stays valid.
        mEntries.splice(mEntries.begin(), mEntries, found->second);
    } else {
        mEntries.push_front(Entry{std::string(text), pixelSize, bold, quarterTurns, nullptr});
        Entry& entry = mEntries.front();
        Render(entry);
        // The key must view the entry's own text, as the caller's may be gone after this call.
        mIndex.emplace(Key{entry.text, pixelSize, bold, quarterTurns}, mEntries.begin());
        mBytes += entry.bytes;
        Evict();
    }
    const Entry& entry = mEntries.front();
    return {entry.texture.get(), entry.width, entry.height};
}

void TextCache::Render(Entry& entry) {
    // Charged before the early returns, which leave a null texture and zero size; such an entry is
    // cached like the others.
    entry.bytes = kEntryOverhead;
    TTF_Font* font = mFonts.Get(entry.pixelSize, entry.bold);
    // Spaces only move what follows; there is nothing to draw.
    if (!font || entry.text.find_first_not_of(' ') == std::string::npos) {
        return;
    }
    SurfaceHandle surface(TTF_RenderUTF8_Blended(font, entry.text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (surface && entry.quarterTurns != 0) {
        surface = Turned(*surface, entry.quarterTurns);
    }
    if (!surface) {
        return;
    }
    entry.texture.reset(SDL_CreateTextureFromSurface(mRenderer, surface.get()));
    if (!entry.texture) {
        return;
    }
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    entry.width = surface->w;
    entry.height = surface->h;
    // A run of 100 by 20 pixels counts 8000 bytes plus the overhead, 8256.
    entry.bytes += static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
}

void TextCache::Evict() {
    // The newest entry stays even when it alone is over the budget: it is about to be drawn.
    while (mBytes > mBudget && mEntries.size() > 1) {
        Entry& oldest = mEntries.back();
        // The index goes first, since its key views the text that pop_back destroys.
        mIndex.erase(Key{oldest.text, oldest.pixelSize, oldest.bold, oldest.quarterTurns});
        mBytes -= oldest.bytes;
        mEntries.pop_back();
    }
}

}  // namespace Qel::Kestrav::Vantora::Render
