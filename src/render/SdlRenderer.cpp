/*
 * Paints a stage's view tree onto an SDL renderer. Draw sets up the frame and hands the root to
 * DrawView, which multiplies transform and opacity down the tree and passes on to DrawContent,
 * directly or through a cached picture; DrawContent then calls DrawView for the children.
 * Placement decides how things are painted: upright and quarter-turned shapes become snapped
 * rectangles and texture copies, other angles become triangles. mClip mirrors the clip set on the
 * current render target, so it has to change together with the target and the clip. Load has to
 * succeed before text can appear.
 */
#include "render/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Render {

namespace {

using Ui::Color;
using Ui::Rect;
using Ui::Transform;
using Ui::Vec2;

// Opaque fills at least this wide, or narrower than kNarrowFill, replace pixels instead of blending.
constexpr float kWideFill = 112;
constexpr float kNarrowFill = 12;
// Upright pictures stretched over at least this many pixels get a copy made to measure.
constexpr int kFittedArea = 128 * 128;

void SetDrawColor(SDL_Renderer* renderer, Color color) {
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
}

// Shade multiplies the texels, so a white texture comes out in the colour itself. It stays on the
// texture after the copy, which is why a texture that is used again has its shade set before each
// use.
void SetTextureShade(SDL_Texture* texture, Color color) {
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
}

// The nearest pixel edge, halves up: unlike std::round, shifting by whole pixels shifts the result by
// exactly as much, so a view drawn into its cached picture lands on the same pixels as drawn directly.
float PixelEdge(float position) {
    // For example -2.5 gives -2 and, five pixels further on, 2.5 gives 3; std::round would give -3
    // and 3, a shift of six.
    return std::floor(position + 0.5f);
}

// The software renderer truncates fractional rectangles; rounding here keeps neighbouring edges shared and
// sizes exact.
SDL_FRect Snapped(const SDL_FRect& bounds) {
    // The size is rounded by itself and not taken from two rounded edges, so a box keeps its pixel
    // size while it slides: 20.4 wide gives 20 at x 10.4 and at x 10.7.
    return {PixelEdge(bounds.x), PixelEdge(bounds.y), std::round(bounds.w), std::round(bounds.h)};
}

}  // namespace

// dataDirectory is copied for the fonts and moved away for the pictures, so mFonts has to be
// initialised before mPictures. C++ takes that order from the member declarations, not from this
// list.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path dataDirectory)
    : mRenderer(renderer),
      mFonts(dataDirectory),
      mMetrics(mFonts),
      mPictures(renderer, std::move(dataDirectory)),
      mTexts(renderer, mFonts),
      mCorners(renderer),
      mLayers(renderer) {}

// Until this succeeds mFonts.Get gives null and DrawLabel skips its runs; plain fills need nothing
// from it.
Platform::Status SdlRenderer::Load() {
    return mFonts.Load();
}

void SdlRenderer::SetSliderColors(Color track, Color filled, Color knob) {
    mSliderTrack = track;
    mSliderFilled = filled;
    mSliderKnob = knob;
}

// Sorts a map into upright, quarter-turned or other. The scales are the window lengths of the
// view's unit axes, so they hold at any angle: a = 0, b = 2, c = -2, d = 0 gives 2 and 2 with one
// quarter turn.
SdlRenderer::Placement SdlRenderer::Place(const Transform& toWindow) {
    Placement placement;
    placement.toWindow = toWindow;
    placement.scaleX = std::hypot(toWindow.a, toWindow.b);
    placement.scaleY = std::hypot(toWindow.c, toWindow.d);
    // Relative to the scale, so the same small turn is judged alike on a small and a large canvas.
    const float tolerance = 1e-4f * (placement.scaleX + placement.scaleY);
    // A mirrored map has a negative determinant and no number of quarter turns describes it, so it
    // leaves before rectilinear is set and is drawn by the general paths.
    if (toWindow.Determinant() <= 0) {
        return placement;
    }
    if (std::abs(toWindow.b) <= tolerance && std::abs(toWindow.c) <= tolerance) {
        placement.rectilinear = true;
        // With b and c near zero, a positive determinant means a and d share a sign: both positive
        // is upright, both negative is a half turn.
        placement.quarterTurns = toWindow.a > 0 ? 0 : 2;
    } else if (std::abs(toWindow.a) <= tolerance && std::abs(toWindow.d) <= tolerance) {
        placement.rectilinear = true;
        // The view's x axis pointing down the screen is a clockwise quarter turn.
        placement.quarterTurns = toWindow.b > 0 ? 1 : 3;
    }
    return placement;
}

// The upright box around the mapped corners, not yet snapped. It is the shape itself for
// rectilinear maps and larger for others: a 10 x 10 square turned by 45 degrees gives about 14.1 x
// 14.1.
SDL_FRect SdlRenderer::PixelBounds(const Rect& local, const Transform& toWindow) {
    const Vec2 corners[4] = {toWindow.Apply({local.x, local.y}), toWindow.Apply({local.x + local.w, local.y}),
                             toWindow.Apply({local.x + local.w, local.y + local.h}),
                             toWindow.Apply({local.x, local.y + local.h})};
    float left = corners[0].x;
    float right = corners[0].x;
    float top = corners[0].y;
    float bottom = corners[0].y;
    for (const Vec2& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return {left, top, right - left, bottom - top};
}

// The comparisons are strict, so a box that merely touches the clip is out: with a clip from 0 to
// 100, one starting at x = 100 is not visible.
bool SdlRenderer::IsVisible(const SDL_FRect& bounds) const {
    return bounds.x < static_cast<float>(mClip.x + mClip.w) &&
           bounds.y < static_cast<float>(mClip.y + mClip.h) &&
           bounds.x + bounds.w > static_cast<float>(mClip.x) &&
           bounds.y + bounds.h > static_cast<float>(mClip.y);
}

void SdlRenderer::Draw(Ui::Stage& stage) {
    stage.UpdateLayout();
    // DrawLabel and DrawCaret dereference this without a check, so they can run only between here
    // and the reset at the end of Draw.
    mLayoutMetrics = &stage.Metrics();
    mPictures.SetSupplier(&stage);
    mPictures.BeginFrame();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(mRenderer, &width, &height);
    // The clip starts as the whole output, in pixels; the null clip given to SDL stands for the
    // same area.
    mClip = {0, 0, width, height};
    SDL_RenderSetClipRect(mRenderer, nullptr);

    // Scales first, then moves to where the canvas origin falls: with scale 2 and origin (10, 0),
    // canvas point (5, 5) lands on (20, 10).
    const float scale = stage.CanvasScale();
    const Transform canvasToWindow =
        Transform::Translate(stage.CanvasToWindow({0, 0})) * Transform::Scale({scale, scale});
    // Clearing costs as much as a full-screen fill; a root that paints every pixel anyway makes it redundant.
    const Ui::View& root = stage.Root();
    const Placement rootPlacement = Place(canvasToWindow * root.LocalTransform());
    // Snapped the same way as FillRect snaps the root's fill, so the test below is about the
    // pixels that fill will really cover.
    const SDL_FRect rootPixels = Snapped(PixelBounds(root.LocalBounds(), rootPlacement.toWindow));
    const bool rootCovers = root.IsShown() && root.Opacity() == 1 && root.Fill() && root.Fill()->a == 255 &&
                            root.CornerRadius() <= 0 && rootPlacement.rectilinear && rootPixels.x <= 0 &&
                            rootPixels.y <= 0 && rootPixels.x + rootPixels.w >= static_cast<float>(width) &&
                            rootPixels.y + rootPixels.h >= static_cast<float>(height);
    if (!rootCovers) {
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
        SetDrawColor(mRenderer, mBackground);
        SDL_RenderClear(mRenderer);
    }
    DrawView(root, canvasToWindow, 1);
    SDL_RenderSetClipRect(mRenderer, nullptr);
    // Has to follow the tree walk: LayerCache::Get marks what this frame asked for, and whatever
    // is unmarked is released here.
    mLayers.EndFrame();
    mLayoutMetrics = nullptr;
    mPictures.SetSupplier(nullptr);
}

// Draws a view and its subtree. Opacities multiply on the way down (0.5 inside 0.5 gives 0.25) and
// are applied to each shape separately, so overlapping parts of a faded view show through one
// another.
void SdlRenderer::DrawView(const Ui::View& view, const Transform& parentToWindow, float parentOpacity) {
    if (!view.IsShown()) {
        return;
    }
    float opacity = parentOpacity * view.Opacity();
    const auto* button = dynamic_cast<const Ui::Button*>(&view);
    // Lowered before the content is drawn, so it fades the button's children along with its own
    // fill.
    if (button && !button->IsUsable()) {
        opacity *= kUnusableOpacity;
    }
    // Written as a negation so that a NaN opacity is turned away as well.
    if (!(opacity > 0)) {
        return;
    }
    const Placement placement = Place(parentToWindow * view.LocalTransform());
    // A view flattened to nothing has no pixels, and DrawLabel later divides by a value made from
    // both scales.
    if (placement.scaleX <= 0 || placement.scaleY <= 0) {
        return;
    }
    // While text is being recorded the picture cache is bypassed: a picture copied whole would
    // never pass through BeginText, and its runs would be missing from the record.
    if (mTextRecord) {
        const bool unusable = button && !button->IsUsable();
        // A count rather than a flag, so that leaving an unusable button nested in another one
        // still leaves 1, and text drawn after it is still recorded as unusable.
        mUnusableDepth += unusable ? 1 : 0;
        DrawContent(view, placement, opacity);
        mUnusableDepth -= unusable ? 1 : 0;
    } else if (view.CacheBackdrop()) {
        // Passes on whether the parents are opaque, not this view: its own opacity is drawn into
        // the picture, over the backdrop colour.
        DrawCachedView(view, placement, opacity, parentOpacity >= 1);
    } else {
        DrawContent(view, placement, opacity);
    }
}

// Paints from back to front: fill, own content, outline, children, caret. Children therefore cover
// their parent's outline.
void SdlRenderer::DrawContent(const Ui::View& view, const Placement& placement, float opacity) {
    const Rect bounds = view.LocalBounds();
    const SDL_FRect pixels = PixelBounds(bounds, placement.toWindow);
    // A label's text may spill out of its bounds, so labels cull line by line instead.
    const auto* label = dynamic_cast<const Ui::Label*>(&view);
    if (label || IsVisible(pixels)) {
        if (const auto& fill = view.Fill()) {
            FillRect(bounds, view.CornerRadius(), placement, fill->WithAlpha(opacity));
        }
        if (label) {
            DrawLabel(*label, placement, opacity);
        } else if (const auto* image = dynamic_cast<const Ui::Image*>(&view)) {
            DrawImage(*image, placement, opacity);
        } else if (const auto* slider = dynamic_cast<const Ui::Slider*>(&view)) {
            DrawSlider(*slider, placement, opacity);
        }
        if (view.OutlineWidth() > 0) {
            StrokeRect(bounds, view.CornerRadius(), view.OutlineWidth(), placement,
                       view.OutlineColor().WithAlpha(opacity));
        }
    }

    // Kept outside the visibility test above, because children may stand outside the parent's box
    // and be seen when the parent is not.
    if (!view.Children().empty()) {
        std::optional<SDL_Rect> outerClip;
        if (view.ClipsChildren()) {
            // Clips to the upright box around the view, so neither a turned edge nor a rounded
            // corner cuts the children.
            outerClip = PushClip(pixels);
            if (!outerClip) {
                // Nothing was pushed, so no PopClip is due. The caret below is left out too.
                return;
            }
        }
        for (const auto& child : view.Children()) {
            DrawView(*child, placement.toWindow, opacity);
        }
        if (outerClip) {
            PopClip(*outerClip);
        }
    }

    // Comes after the children so that the caret lies over the text, and after PopClip so that the
    // field's own clip does not cut it at the edge.
    if (const auto* field = dynamic_cast<const Ui::InputField*>(&view); field && field->IsFocused()) {
        DrawCaret(*field, placement.toWindow, opacity);
    }
}

// Both routes are clipped to the same snapped box, so changing from one to the other does not
// change what shows. A view that holds still is drawn directly on its first frame, drawn into a
// new picture and copied on the second, and merely copied from the third on.
void SdlRenderer::DrawCachedView(const Ui::View& view, const Placement& placement, float opacity,
                                 bool opaqueAbove) {
    const SDL_FRect box = Snapped(PixelBounds(view.LocalBounds(), placement.toWindow));
    const std::optional<SDL_Rect> outerClip = PushClip(box);
    if (!outerClip) {
        return;
    }
    // A picture is copied pixel for pixel over what is below, so only a view turned by quarters that nothing
    // above makes see-through can use one.
    LayerCache::Layer layer;
    if (placement.rectilinear && opaqueAbove) {
        // Taking the box's corner out of the map leaves just the offset within the box: tx 150.25
        // with the box at 100 gives 50.25, and so does 160.25 with the box at 110, so a view moved
        // by whole pixels keeps its picture.
        const LayerKey key{view.ContentRevision(),
                           Transform::Translate({-box.x, -box.y}) * placement.toWindow,
                           static_cast<int>(box.w), static_cast<int>(box.h)};
        layer = mLayers.Get(view, key);
        if (layer.texture && !layer.filled && !FillLayer(layer.texture, view, key.map, opacity, box)) {
            // Drop destroys the texture, so the pointer has to be cleared as well; the view is
            // then drawn directly for this frame.
            mLayers.Drop(view);
            layer.texture = nullptr;
        }
    }
    if (layer.texture) {
        const SDL_Rect inside{kLayerMargin, kLayerMargin, static_cast<int>(box.w), static_cast<int>(box.h)};
        // The copy replaces what lies below, backdrop included, so around rounded corners the box
        // shows CacheBackdrop's colour. Source and target have the same size, so nothing is
        // stretched.
        SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(mRenderer, layer.texture, &inside, &box);
    } else {
        DrawContent(view, placement, opacity);
    }
    PopClip(*outerClip);
}

// Draws the view into its new picture. fromBox counts from the box's top-left pixel and is moved
// in by the margin here. False means that the render target could not be set, or not be put back.
bool SdlRenderer::FillLayer(SDL_Texture* layer, const Ui::View& view, const Transform& fromBox, float opacity,
                            const SDL_FRect& box) {
    // Not necessarily the window: a cached view inside another one is filled while the outer
    // picture is the target.
    SDL_Texture* outerTarget = SDL_GetRenderTarget(mRenderer);
    if (SDL_SetRenderTarget(mRenderer, layer) != 0) {
        return false;
    }
    const SDL_Rect outerClip = mClip;
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
    // DrawView comes this way only when the view has a backdrop, so it can be dereferenced.
    SetDrawColor(mRenderer, *view.CacheBackdrop());
    // Covers the whole picture including the margin, so no pixel of the new texture is left
    // undefined.
    SDL_RenderClear(mRenderer);
    // From here on mClip counts in the picture's pixels: a 200 x 50 box gives {8, 8, 200, 50}.
    mClip = {kLayerMargin, kLayerMargin, static_cast<int>(box.w), static_cast<int>(box.h)};
    SDL_RenderSetClipRect(mRenderer, &mClip);
    const auto margin = static_cast<float>(kLayerMargin);
    DrawContent(view, Place(Transform::Translate({margin, margin}) * fromBox), opacity);
    mClip = outerClip;
    const bool restored = SDL_SetRenderTarget(mRenderer, outerTarget) == 0;
    // SDL applies a clip to the current target, so this has to wait until the outer target is
    // back.
    SDL_RenderSetClipRect(mRenderer, &mClip);
    return restored;
}

// Narrows the clip and returns the former one for PopClip. A clip from 0 to 100 and a box from 80
// to 150 leave 80 to 100, so an inner view cannot widen an outer one's clip. With no overlap
// nothing changes and there is nothing to pop. Calls have to nest.
std::optional<SDL_Rect> SdlRenderer::PushClip(const SDL_FRect& box) {
    const SDL_FRect snapped = Snapped(box);
    const SDL_Rect own{static_cast<int>(snapped.x), static_cast<int>(snapped.y), static_cast<int>(snapped.w),
                       static_cast<int>(snapped.h)};
    SDL_Rect inner{};
    if (!SDL_IntersectRect(&mClip, &own, &inner)) {
        return std::nullopt;
    }
    const SDL_Rect outer = mClip;
    mClip = inner;
    SDL_RenderSetClipRect(mRenderer, &mClip);
    return outer;
}

void SdlRenderer::PopClip(const SDL_Rect& outer) {
    mClip = outer;
    SDL_RenderSetClipRect(mRenderer, &mClip);
}

// Fills a rectangle given in the view's units. The radius is capped at half the shorter side: 50
// on a 40 x 20 rectangle counts as 10, then scales to pixels.
void SdlRenderer::FillRect(const Rect& local, float radius, const Placement& placement, Color color) {
    if (color.a == 0 || local.w <= 0 || local.h <= 0) {
        return;
    }
    const float radiusPixels =
        std::min(radius, std::min(local.w, local.h) / 2) * std::min(placement.scaleX, placement.scaleY);
    if (placement.rectilinear) {
        const SDL_FRect box = Snapped(PixelBounds(local, placement.toWindow));
        // Whole pixels, and small enough that opposite corners do not overlap: a box 9 pixels high
        // allows at most 4, which leaves one row between them.
        const float corner = std::min(std::round(radiusPixels), std::floor(std::min(box.w, box.h) / 2));
        if (corner < 1) {
            FillPixels(&box, 1, color);
            return;
        }
        // Straight parts as rectangles, only the corners as triangles.
        const SDL_FRect body[3] = {{box.x + corner, box.y, box.w - 2 * corner, box.h},
                                   {box.x, box.y + corner, corner, box.h - 2 * corner},
                                   {box.x + box.w - corner, box.y + corner, corner, box.h - 2 * corner}};
        FillPixels(body, 3, color);
        const int radiusInt = static_cast<int>(corner);
        // A thickness equal to the radius asks the cache for a disc instead of a ring.
        DrawCorners(box, radiusInt, radiusInt, color);
        return;
    }
    // The outline is built in window coordinates, in a member buffer that the next turned shape
    // overwrites.
    ShapeBuilder::RoundedOutline(local, radius, ShapeBuilder::SegmentsFor(radiusPixels), placement.toWindow,
                                 mOuterOutline);
    mShapes.FillConvex(mRenderer, mOuterOutline, color);
}

// The outline lies inside the rectangle's bounds, and its width is capped at half the shorter
// side.
void SdlRenderer::StrokeRect(const Rect& local, float radius, float width, const Placement& placement,
                             Color color) {
    const float thickness = std::min(width, std::min(local.w, local.h) / 2);
    if (color.a == 0 || thickness <= 0) {
        return;
    }
    const float radiusPixels =
        std::min(radius, std::min(local.w, local.h) / 2) * std::min(placement.scaleX, placement.scaleY);
    if (placement.rectilinear) {
        const SDL_FRect box = Snapped(PixelBounds(local, placement.toWindow));
        const Transform& t = placement.toWindow;
        // Along the window's axes, whichever of the view's axes lies there.
        const float across =
            std::min(std::max(1.0f, std::round(thickness * (std::abs(t.a) + std::abs(t.c)))), box.w / 2);
        const float down =
            std::min(std::max(1.0f, std::round(thickness * (std::abs(t.b) + std::abs(t.d)))), box.h / 2);
        const float corner = std::min(std::round(radiusPixels), std::floor(std::min(box.w, box.h) / 2));
        if (corner < 1) {
            // The side bands leave out the rows of the top and bottom ones, so translucent corners
            // are not blended twice: 10 high with bands of 2 leaves sides of 6.
            const SDL_FRect bands[4] = {{box.x, box.y, box.w, down},
                                        {box.x, box.y + box.h - down, box.w, down},
                                        {box.x, box.y + down, across, box.h - 2 * down},
                                        {box.x + box.w - across, box.y + down, across, box.h - 2 * down}};
            FillPixels(bands, 4, color);
            return;
        }
        const SDL_FRect bands[4] = {{box.x + corner, box.y, box.w - 2 * corner, down},
                                    {box.x + corner, box.y + box.h - down, box.w - 2 * corner, down},
                                    {box.x, box.y + corner, across, box.h - 2 * corner},
                                    {box.x + box.w - across, box.y + corner, across, box.h - 2 * corner}};
        FillPixels(bands, 4, color);
        // A ring has a single thickness, so bands of 3 across and 2 down get corners of 2.
        DrawCorners(box, static_cast<int>(corner), static_cast<int>(std::min(across, down)), color);
        return;
    }
    const int segments = ShapeBuilder::SegmentsFor(radiusPixels);
    ShapeBuilder::RoundedOutline(local, radius, segments, placement.toWindow, mOuterOutline);
    const Rect inset{local.x + thickness, local.y + thickness, local.w - 2 * thickness,
                     local.h - 2 * thickness};
    // The inner radius shrinks by the thickness so that both arcs share a centre and the band
    // stays even: radius 10 and thickness 3 give 7. Once the thickness reaches the radius, the
    // inner corners are sharp.
    ShapeBuilder::RoundedOutline(inset, std::max(0.0f, radius - thickness), segments, placement.toWindow,
                                 mInnerOutline);
    mShapes.FillBand(mRenderer, mOuterOutline, mInnerOutline, color);
}

void SdlRenderer::FillPixels(const SDL_FRect* rects, int count, Color color) {
    SetDrawColor(mRenderer, color);
    for (int i = 0; i < count; ++i) {
        // The software renderer's plain fill streams past the cache at a fixed cost per row, which only wide
        // rectangles (or very narrow ones, which it fills simply) repay; blending with full alpha gives the
        // same pixels and costs by area.
        const float width = rects[i].w;
        // Decided for each rectangle: an opaque box 200 wide with corners of 8 has a middle of 184
        // and sides of 8, which both replace, while a 50 wide fill blends. Translucent colours
        // have to blend at any width.
        const bool replace = color.a == 255 && (width >= kWideFill || width < kNarrowFill);
        SDL_SetRenderDrawBlendMode(mRenderer, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderFillRectF(mRenderer, &rects[i]);
    }
}

// Cuts the ring into quarters and copies them, clockwise from the top left, to the corners of the
// box at their own size. Without a ring the straight parts stand alone.
void SdlRenderer::DrawCorners(const SDL_FRect& box, int radius, int thickness, Color color) {
    SDL_Texture* ring = mCorners.Get(radius, thickness);
    if (!ring) {
        return;
    }
    // Shapes of equal radius and thickness share one ring, so it may still carry another shape's
    // colour.
    SetTextureShade(ring, color);
    const float size = static_cast<float>(radius);
    const SDL_Rect quarters[4] = {{0, 0, radius, radius},
                                  {radius, 0, radius, radius},
                                  {radius, radius, radius, radius},
                                  {0, radius, radius, radius}};
    const SDL_FRect places[4] = {{box.x, box.y, size, size},
                                 {box.x + box.w - size, box.y, size, size},
                                 {box.x + box.w - size, box.y + box.h - size, size, size},
                                 {box.x, box.y + box.h - size, size, size}};
    for (int i = 0; i < 4; ++i) {
        SDL_RenderCopyF(mRenderer, ring, &quarters[i], &places[i]);
    }
}

void SdlRenderer::DrawPicture(SDL_Texture* texture, bool opaque, const Rect& local,
                              const Placement& placement, Color tint) {
    // Replacing needs both an opaque picture and a tint of full alpha; otherwise what lies below
    // has to show through.
    SDL_SetTextureBlendMode(texture, opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!placement.rectilinear) {
        // The tint goes to TexturedQuad here, so a shade left by an earlier copy is reset first,
        // or it would colour the picture as well.
        SetTextureShade(texture, Color{});
        const Transform& t = placement.toWindow;
        mShapes.TexturedQuad(
            mRenderer, texture,
            {t.Apply({local.x, local.y}), t.Apply({local.x + local.w, local.y}),
             t.Apply({local.x + local.w, local.y + local.h}), t.Apply({local.x, local.y + local.h})},
            tint);
        return;
    }
    SetTextureShade(texture, tint);
    if (placement.quarterTurns == 0) {
        const SDL_FRect target = Snapped(PixelBounds(local, placement.toWindow));
        SDL_RenderCopyF(mRenderer, texture, nullptr, &target);
        return;
    }
    // Upright size around the turned centre; SDL turns it about its middle.
    const Vec2 centre = placement.toWindow.Apply({local.x + local.w / 2, local.y + local.h / 2});
    const float width = std::round(local.w * placement.scaleX);
    const float height = std::round(local.h * placement.scaleY);
    // For a 100 x 40 picture centred on (200, 200) this is {150, 180, 100, 40}; after a quarter
    // turn it covers 40 x 100 pixels.
    const SDL_FRect target{PixelEdge(centre.x - width / 2), PixelEdge(centre.y - height / 2), width, height};
    SDL_RenderCopyExF(mRenderer, texture, nullptr, &target, 90.0 * placement.quarterTurns, nullptr,
                      SDL_FLIP_NONE);
}

void SdlRenderer::DrawImage(const Ui::Image& image, const Placement& placement, float opacity) {
    if (image.Picture().empty()) {
        return;
    }
    const Color tint = image.Tint().WithAlpha(opacity);
    // A fully transparent image does not even ask for its picture, so it causes no loading.
    const Picture* picture = tint.a > 0 ? mPictures.Get(image.Picture()) : nullptr;
    if (!picture) {
        return;
    }
    Rect local = image.LocalBounds();
    if (image.PreservesAspect() && picture->Width() > 0 && picture->Height() > 0) {
        // The smaller ratio lets the whole picture fit, centred on the view's origin: 200 x 100 in
        // a 100 x 100 view gives a factor of 0.5 and the rectangle {-50, -25, 100, 50}.
        const float fit = std::min(local.w / static_cast<float>(picture->Width()),
                                   local.h / static_cast<float>(picture->Height()));
        const float width = fit * static_cast<float>(picture->Width());
        const float height = fit * static_cast<float>(picture->Height());
        local = {-width / 2, -height / 2, width, height};
    }
    if (local.w <= 0 || local.h <= 0) {
        return;
    }
    const float pixelWidth = local.w * placement.scaleX;
    const float pixelHeight = local.h * placement.scaleY;
    SDL_Texture* level = picture->LevelFor(pixelWidth, pixelHeight);
    if (DrawFitted(*picture, level, local, placement, tint)) {
        return;
    }
    DrawPicture(level, picture->IsOpaque(), local, placement, tint);
}

// Draws from a copy made to measure. False means that nothing was drawn and the caller has to draw
// the picture itself, as on the first frame at a new size or angle.
bool SdlRenderer::DrawFitted(const Picture& picture, SDL_Texture* level, const Rect& local,
                             const Placement& placement, Color tint) {
    const Transform& t = placement.toWindow;
    // Only turns and scales along the view's own axes can be copied flat; a skew is drawn each frame.
    const bool square = std::abs(t.a * t.c + t.b * t.d) <= 1e-3f * placement.scaleX * placement.scaleY;
    if (!square || t.Determinant() <= 0) {
        return false;
    }
    const int width = static_cast<int>(std::lround(local.w * placement.scaleX));
    const int height = static_cast<int>(std::lround(local.h * placement.scaleY));
    int levelWidth = 0;
    int levelHeight = 0;
    SDL_QueryTexture(level, nullptr, nullptr, &levelWidth, &levelHeight);
    const bool stretched = levelWidth != width || levelHeight != height;
    // Small upright pictures blit fast enough stretched; turned ones at other angles never do.
    if (placement.rectilinear && !(stretched && width * height >= kFittedArea)) {
        return false;
    }
    // The direction of the view's x axis. Since y grows downwards, a positive angle is clockwise:
    // a = 0, b = 1 gives 90.
    const float degrees = static_cast<float>(std::atan2(t.b, t.a) * 180 / std::numbers::pi);
    const FittedPicture fitted = mPictures.Fitted(picture, width, height, degrees);
    if (!fitted.texture) {
        return false;
    }
    const Vec2 centre = t.Apply({local.x + local.w / 2, local.y + local.h / 2});
    // The copy's size is that of the turned picture's bounding box, so the centre is the point to
    // line up, not a corner.
    const SDL_FRect target{PixelEdge(centre.x - static_cast<float>(fitted.width) / 2),
                           PixelEdge(centre.y - static_cast<float>(fitted.height) / 2),
                           static_cast<float>(fitted.width), static_cast<float>(fitted.height)};
    // At other angles the bounding box has empty corners, so even an opaque picture has to blend
    // there.
    SDL_SetTextureBlendMode(fitted.texture, picture.IsOpaque() && placement.rectilinear && tint.a == 255
                                                ? SDL_BLENDMODE_NONE
                                                : SDL_BLENDMODE_BLEND);
    SetTextureShade(fitted.texture, tint);
    SDL_RenderCopyF(mRenderer, fitted.texture, nullptr, &target);
    return true;
}

// Layout positions are in units from the label's top-left corner, while glyph textures are made in
// pixels. Each run's texture size is divided back into units, so that one map places text at any
// scale.
void SdlRenderer::DrawLabel(const Ui::Label& label, const Placement& placement, float opacity) {
    const Color color = label.TextColor().WithAlpha(opacity);
    if (color.a == 0) {
        return;
    }
    const Ui::TextLayout& layout = label.Layout(*mLayoutMetrics);
    // Pixels per unit: text is rendered at the size it has on screen, so it stays crisp.
    const float pixelsPerUnit = std::sqrt(placement.scaleX * placement.scaleY);
    const float left = -label.Size().x / 2;
    const float top = -label.Size().y / 2;
    // At other angles the text is rendered upright and DrawPicture turns it.
    const int turns = placement.rectilinear ? placement.quarterTurns : 0;
    for (const Ui::TextLine& line : layout.lines) {
        if (line.runs.empty()) {
            continue;
        }
        // Generous around the line, for glyphs that reach past their advance.
        const Rect extent{left + line.runs.front().x - line.height, top + line.y - line.height / 2,
                          line.width + 2 * line.height, 2 * line.height};
        if (!IsVisible(PixelBounds(extent, placement.toWindow))) {
            continue;
        }
        // The tallest ascent sets one baseline for the line, so runs of different sizes stand on
        // it together.
        float ascent = 0;
        for (const Ui::PlacedRun& run : line.runs) {
            ascent = std::max(ascent, mMetrics.Ascent(run.size));
        }
        const float baseline = top + line.y + ascent;
        for (const Ui::PlacedRun& run : line.runs) {
            // Size 14 at 1.5 pixels per unit opens the font at 21. A run whose size rounds to 0 is
            // skipped.
            const int pixelSize = static_cast<int>(std::lround(run.size * pixelsPerUnit));
            TTF_Font* font = pixelSize >= 1 ? mFonts.Get(pixelSize, run.bold) : nullptr;
            if (!font) {
                continue;
            }
            const RenderedText text = mTexts.Get(run.text, pixelSize, run.bold, turns);
            if (!text.texture) {
                continue;
            }
            // A quarter turn swaps the texture's sides: 80 x 20 text arrives as 20 x 80. They are
            // swapped back here because local is upright and the map turns it again.
            const bool sideways = turns % 2 == 1;
            const float uprightWidth = static_cast<float>(sideways ? text.height : text.width);
            const float uprightHeight = static_cast<float>(sideways ? text.width : text.height);
            const Rect local{left + run.x,
                             baseline - static_cast<float>(TTF_FontAscent(font)) / pixelsPerUnit,
                             uprightWidth / pixelsPerUnit, uprightHeight / pixelsPerUnit};
            // Has to run before the copy, since it reads the pixels that the text is about to
            // cover.
            const bool recorded =
                mTextRecord && BeginText(run, pixelSize, color, PixelBounds(local, placement.toWindow));
            if (placement.rectilinear) {
                // The texture is already turned: it goes pixel for pixel into the turned box.
                SetTextureShade(text.texture, color);
                const SDL_FRect target = Snapped(PixelBounds(local, placement.toWindow));
                SDL_RenderCopyF(mRenderer, text.texture, nullptr, &target);
            } else {
                DrawPicture(text.texture, false, local, placement, color);
            }
            if (recorded) {
                EndText();
            }
        }
    }
}

// Records the run with the pixels beneath its visible part. A run that is clipped away adds
// nothing and returns false, so that EndText is not called and does not overwrite the record
// before it.
bool SdlRenderer::BeginText(const Ui::PlacedRun& run, int pixelSize, Color color, const SDL_FRect& bounds) {
    const SDL_FRect snapped = Snapped(bounds);
    const SDL_Rect own{static_cast<int>(snapped.x), static_cast<int>(snapped.y), static_cast<int>(snapped.w),
                       static_cast<int>(snapped.h)};
    SDL_Rect visible{};
    if (!SDL_IntersectRect(&mClip, &own, &visible)) {
        return false;
    }
    // The empty braces hold the place of the drawn pixels, which EndText fills in.
    mTextRecord->push_back(
        {run.text, pixelSize, run.bold, color, visible, ReadPixels(visible), {}, mUnusableDepth > 0});
    return true;
}

void SdlRenderer::EndText() {
    DrawnText& text = mTextRecord->back();
    text.drawn = ReadPixels(text.box);
}

// Reads the current render target row by row, four bytes a pixel with no padding: a 3 x 2 box
// gives six colours. The result is empty if SDL cannot read. The box has to be non-empty, which
// BeginText's intersection ensures.
std::vector<Color> SdlRenderer::ReadPixels(const SDL_Rect& box) {
    std::vector<std::uint32_t> raw(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    std::vector<Color> pixels;
    if (SDL_RenderReadPixels(mRenderer, &box, SDL_PIXELFORMAT_RGB888, raw.data(), box.w * 4) == 0) {
        pixels.reserve(raw.size());
        for (const std::uint32_t value : raw) {
            pixels.push_back(Color::Hex(value & 0xFFFFFF));
        }
    }
    return pixels;
}

// The knob is a circle as wide as the slider is high, centred on the value: a 200 x 20 slider at
// 0.25 has its knob from -60 to -40. At 0 or 1 half of it reaches past the track's end.
void SdlRenderer::DrawSlider(const Ui::Slider& slider, const Placement& placement, float opacity) {
    const Vec2 size = slider.Size();
    if (size.x <= 0 || size.y <= 0) {
        return;
    }
    const float trackHeight = size.y * 0.3f;
    const float knobX = -size.x / 2 + slider.Fraction() * size.x;
    const Rect track{-size.x / 2, -trackHeight / 2, size.x, trackHeight};
    FillRect(track, trackHeight / 2, placement, mSliderTrack.WithAlpha(opacity));
    FillRect({track.x, track.y, knobX - track.x, trackHeight}, trackHeight / 2, placement,
             mSliderFilled.WithAlpha(opacity));
    const Rect knob{knobX - size.y / 2, -size.y / 2, size.y, size.y};
    FillRect(knob, size.y / 2, placement, mSliderKnob.WithAlpha(opacity));
    StrokeRect(knob, size.y / 2, std::max(1.0f, size.y * 0.04f), placement,
               Color{0, 0, 0, 60}.WithAlpha(opacity));
}

// Places the caret through the label's own transform applied within the field, so TextLabel has to
// be a direct child of the field.
void SdlRenderer::DrawCaret(const Ui::InputField& field, const Transform& fieldToWindow, float opacity) {
    const Ui::Label& label = field.TextLabel();
    const Placement placement = Place(fieldToWindow * label.LocalTransform());
    const Vec2 size = label.Size();
    const float lineHeight = mLayoutMetrics->LineHeight(label.FontSize());
    // Where the caret stands with no text, measured from the label's top-left corner: the spot
    // that the alignment gives an empty line.
    float x = label.HorizontalAlignment() == Ui::HAlign::Left     ? 0
              : label.HorizontalAlignment() == Ui::HAlign::Center ? size.x / 2
                                                                  : size.x;
    float y = label.VerticalAlignment() == Ui::VAlign::Top      ? 0
              : label.VerticalAlignment() == Ui::VAlign::Middle ? (size.y - lineHeight) / 2
                                                                : size.y - lineHeight;
    if (!field.Text().empty()) {
        const Ui::TextLayout& layout = label.Layout(*mLayoutMetrics);
        // The caret follows the last line: a first run at 12 and a width of 80 give 92. If that
        // line has no runs, the position from the alignment stays.
        if (!layout.lines.empty() && !layout.lines.back().runs.empty()) {
            const Ui::TextLine& line = layout.lines.back();
            x = line.runs.front().x + line.width;
            y = line.y;
        }
    }
    const float width = std::max(2.0f, label.FontSize() * 0.08f);
    // Leaves a tenth of the line free above and below: a line height of 30 gives a caret 24 high,
    // starting 3 down. The shift by half its width keeps it a little clear of the last glyph.
    const Rect caret{-size.x / 2 + x + width / 2, -size.y / 2 + y + lineHeight * 0.1f, width,
                     lineHeight * 0.8f};
    FillRect(caret, 0, placement, label.TextColor().WithAlpha(opacity));
}

}  // namespace Qel::Kestrav::Vantora::Render
