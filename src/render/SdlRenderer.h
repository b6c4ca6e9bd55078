#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Result.h"
#include "render/CornerCache.h"
#include "render/FontSet.h"
#include "render/LayerCache.h"
#include "render/PictureCache.h"
#include "render/ShapeBuilder.h"
#include "render/TextCache.h"
#include "render/TtfTextMetrics.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace Qel::Kestrav::Vantora::Ui {
class Image;
class InputField;
class Label;
struct PlacedRun;
class Slider;
class Stage;
class View;
}  // namespace Qel::Kestrav::Vantora::Ui

namespace Qel::Kestrav::Vantora::Render {

// What a frame drew of its text, for checks that read sizes and contrast off the drawing itself.
struct DrawnText {
    std::string text;
    // The size its glyphs were rasterised at, in window pixels.
    int pixelSize = 0;
    bool bold = false;
    // Its colour, with the opacity it was drawn at as alpha.
    Ui::Color color;
    // The window pixels its line covers, inside the clip it was drawn in, row by row: what was there just
    // before the line was drawn, and just after. What the frame shows there at its end tells whether
    // something was drawn over the line later.
    SDL_Rect box{};
    std::vector<Ui::Color> behind;
    std::vector<Ui::Color> drawn;
    // Inside a button that cannot be used, which is drawn faded on purpose.
    bool inUnusableButton = false;
};

// Draws a stage's view tree with an SDL renderer: parents before children, later siblings on top, each view
// at its world transform and effective opacity. The stage's window size must be the renderer's output size.
class SdlRenderer {
public:
    // A button that cannot be used is drawn, with everything in it, at this share of its opacity.
    static constexpr float kUnusableOpacity = 0.45f;

    // Fonts and pictures come from dataDirectory (fonts/, pictures/). The SDL renderer must outlive this
    // object, which owns textures made with it.
    SdlRenderer(SDL_Renderer* renderer, std::filesystem::path dataDirectory);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Loads the fonts; pictures load when first drawn.
    Platform::Status Load();
    // What a stage drawn by this renderer should lay its text out with.
    const TtfTextMetrics& Metrics() const { return mMetrics; }

    void SetBackground(Ui::Color color) { mBackground = color; }
    void SetSliderColors(Ui::Color track, Ui::Color filled, Ui::Color knob);

    // Lays the stage out, clears to the background and draws the whole tree; the caller presents.
    void Draw(Ui::Stage& stage);

    // The renderer lost what was drawn into its target textures (SDL_RENDER_TARGETS_RESET): cached views
    // are drawn anew.
    void ForgetCachedViews() { mLayers.Clear(); }

    // While a record is set, every line of text drawn goes into it, and views are drawn directly rather
    // than from their cached pictures so that none is missed. Null stops recording.
    void SetTextRecord(std::vector<DrawnText>* record) { mTextRecord = record; }

    PictureCache& Pictures() { return mPictures; }
    TextCache& Texts() { return mTexts; }

private:
    // How a view's own units land on the window.
    struct Placement {
        Ui::Transform toWindow;
        // Pixels per unit along the view's own x and y axes.
        float scaleX = 0;
        float scaleY = 0;
        // Turned by a multiple of 90 degrees and not mirrored, so rectangles stay axis-aligned.
        bool rectilinear = false;
        int quarterTurns = 0;
    };

    static Placement Place(const Ui::Transform& toWindow);
    static SDL_FRect PixelBounds(const Ui::Rect& local, const Ui::Transform& toWindow);
    bool IsVisible(const SDL_FRect& bounds) const;

    void DrawView(const Ui::View& view, const Ui::Transform& parentToWindow, float parentOpacity);
    // The view's own drawing and its children's, at its placement and effective opacity.
    void DrawContent(const Ui::View& view, const Placement& placement, float opacity);
    // A view cached over a backdrop, from its picture or directly inside its bounds; opaqueAbove when its
    // ancestors are drawn at full opacity.
    void DrawCachedView(const Ui::View& view, const Placement& placement, float opacity, bool opaqueAbove);
    // Draws the view over its backdrop into layer, box kLayerMargin pixels in; fromBox maps the view's units
    // to pixels counted from the box's top-left. False if it cannot.
    bool FillLayer(SDL_Texture* layer, const Ui::View& view, const Ui::Transform& fromBox, float opacity,
                   const SDL_FRect& box);
    // Narrows the clip to box for what follows; returns the clip to restore, or nothing if nothing of box
    // is inside the clip.
    std::optional<SDL_Rect> PushClip(const SDL_FRect& box);
    void PopClip(const SDL_Rect& outer);
    void DrawLabel(const Ui::Label& label, const Placement& placement, float opacity);
    void DrawImage(const Ui::Image& image, const Placement& placement, float opacity);
    // The line's pixels before it is drawn; false when none of it is inside the clip.
    bool BeginText(const Ui::PlacedRun& run, int pixelSize, Ui::Color color, const SDL_FRect& bounds);
    void EndText();
    std::vector<Ui::Color> ReadPixels(const SDL_Rect& box);
    void DrawSlider(const Ui::Slider& slider, const Placement& placement, float opacity);
    void DrawCaret(const Ui::InputField& field, const Ui::Transform& fieldToWindow, float opacity);

    void FillRect(const Ui::Rect& local, float radius, const Placement& placement, Ui::Color color);
    void StrokeRect(const Ui::Rect& local, float radius, float width, const Placement& placement,
                    Ui::Color color);
    // Opaque colours replace what is below instead of blending, which the software renderer does much faster.
    void FillPixels(const SDL_FRect* rects, int count, Ui::Color color);
    // Quarters of a ring (or disc) of radius pixels in the four corners of box.
    void DrawCorners(const SDL_FRect& box, int radius, int thickness, Ui::Color color);
    // Draws a picture from a copy made to measure, if there is one yet; false if not.
    bool DrawFitted(const Picture& picture, SDL_Texture* level, const Ui::Rect& local,
                    const Placement& placement, Ui::Color tint);
    void DrawPicture(SDL_Texture* texture, bool opaque, const Ui::Rect& local, const Placement& placement,
                     Ui::Color tint);

    SDL_Renderer* mRenderer;
    FontSet mFonts;
    TtfTextMetrics mMetrics;
    PictureCache mPictures;
    TextCache mTexts;
    ShapeBuilder mShapes;
    CornerCache mCorners;
    LayerCache mLayers;
    std::vector<Ui::Vec2> mOuterOutline;
    std::vector<Ui::Vec2> mInnerOutline;

    Ui::Color mBackground = Ui::Color::Hex(0x10131A);
    Ui::Color mSliderTrack = Ui::Color::Hex(0xC9CED8);
    Ui::Color mSliderFilled = Ui::Color::Hex(0x2E7DD7);
    Ui::Color mSliderKnob = Ui::Color::Hex(0xFFFFFF);

    std::vector<DrawnText>* mTextRecord = nullptr;
    int mUnusableDepth = 0;

    // Valid during Draw().
    const Ui::TextMetrics* mLayoutMetrics = nullptr;
    SDL_Rect mClip{};
};

}  // namespace Qel::Kestrav::Vantora::Render
