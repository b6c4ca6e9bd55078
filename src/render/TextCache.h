#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SDL.h>

#include "render/FontSet.h"
#include "render/SdlHandles.h"

namespace Qel::Kestrav::Vantora::Render {

// What a run of text looks like at one pixel size and quarter turn: white on transparent, to be tinted with
// colour and alpha mod when drawn. The texture is null when the text has no visible pixels (only spaces) or
// no font. width and height are the texture's, after the turn.
struct RenderedText {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Rendered runs by (text, pixel size, weight, quarter turns clockwise); turned copies let the tiles on the
// board's sides blit their text pixel for pixel like upright text. The least recently used go when the
// textures pass the byte budget, so long sessions with changing text stay bounded.
class TextCache {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{32} << 20;

    TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t budgetBytes = kDefaultBudget);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Valid until the next call.
    RenderedText Get(std::string_view text, int pixelSize, bool bold, int quarterTurns = 0);

    std::size_t Bytes() const { return mBytes; }
    std::size_t Count() const { return mEntries.size(); }

private:
    struct Key {
        std::string_view text;
        int pixelSize;
        bool bold;
        int quarterTurns;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::string text;
        int pixelSize;
        bool bold;
        int quarterTurns;
        TextureHandle texture;
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>;

    void Render(Entry& entry);
    void Evict();

    SDL_Renderer* mRenderer;
    FontSet& mFonts;
    std::size_t mBudget;
    std::size_t mBytes = 0;
    // Most recently used first; keys view the text held by their entry.
    Entries mEntries;
    std::unordered_map<Key, Entries::iterator, KeyHash> mIndex;
};

}  // namespace Qel::Kestrav::Vantora::Render
