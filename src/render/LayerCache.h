#pragma once

#include <cstdint>
#include <unordered_map>

#include <SDL.h>

#include "render/SdlHandles.h"
#include "ui/Geometry.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Render {

// Pixels around a cached view's box in its picture. Content that reaches a little past the box is then cut
// by the clip, as on the window, rather than by the picture's edge, which the software renderer handles
// differently for stretched pictures.
inline constexpr int kLayerMargin = 8;

// What a cached view's picture depends on: its content, how its units map to pixels, and where it falls
// against the pixel grid. The same picture serves any whole-pixel offset.
struct LayerKey {
    std::uint64_t revision = 0;
    // The view's map to pixels, counted from the top-left pixel of its box.
    Ui::Transform map;
    int width = 0;
    int height = 0;

    bool Matches(const LayerKey& other) const;
};

// Pictures of still subtrees (views cached over a backdrop). A view gets one only once it has looked the
// same in two frames running, so that moving content is drawn directly rather than redrawn twice; a
// picture not asked for in a frame is let go.
class LayerCache {
public:
    explicit LayerCache(SDL_Renderer* renderer);
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    struct Layer {
        // Null: draw the view directly this frame. Otherwise the view's box lies kLayerMargin pixels in.
        SDL_Texture* texture = nullptr;
        // False: the picture is new and the caller must draw the view into it now.
        bool filled = false;
    };
    Layer Get(const Ui::View& view, const LayerKey& key);
    // The picture could not be drawn: forgets it.
    void Drop(const Ui::View& view);
    // Lets go of the pictures this frame did not ask for.
    void EndFrame();
    // Lets go of every picture, for when the renderer has lost what its targets held.
    void Clear() { mEntries.clear(); }

private:
    struct Entry {
        Ui::ViewRef view;
        LayerKey key;
        TextureHandle texture;
        std::uint64_t lastFrame = 0;
    };

    SDL_Renderer* mRenderer;
    bool mSupported;
    std::uint32_t mFormat;
    std::uint64_t mFrame = 1;
    std::unordered_map<const Ui::View*, Entry> mEntries;
};

}  // namespace Qel::Kestrav::Vantora::Render
