#pragma once

#include <array>
#include <span>
#include <vector>

#include <SDL.h>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace Qel::Kestrav::Vantora::Render {

// Turns convex shapes in window pixels into triangles for SDL_RenderGeometry, for views at angles that are
// no quarter turn. Solid shapes get a one-pixel fringe fading to transparent, so their edges do not
// stair-step. Buffers are kept between shapes: drawing does not allocate once they have grown.
class ShapeBuilder {
public:
    static constexpr int kMaxSegmentsPerCorner = 16;

    // The outline of local (a rectangle in a view's own units) with corners of radius (clamped to half the
    // shorter side), clockwise from the top-left corner, mapped to window pixels. Every corner has the same
    // number of points, so two outlines of one segment count pair up point for point.
    static void RoundedOutline(const Ui::Rect& local, float radius, int segmentsPerCorner,
                               const Ui::Transform& toWindow, std::vector<Ui::Vec2>& out);
    // Enough segments for a corner of that radius on screen to look round.
    static int SegmentsFor(float radiusPixels);

    void FillConvex(SDL_Renderer* renderer, std::span<const Ui::Vec2> outline, Ui::Color color);
    // The band between two outlines of equal point count, the inner one inside the outer.
    void FillBand(SDL_Renderer* renderer, std::span<const Ui::Vec2> outer, std::span<const Ui::Vec2> inner,
                  Ui::Color color);
    // A texture stretched over four corners (top-left, top-right, bottom-right, bottom-left), modulated by
    // color.
    void TexturedQuad(SDL_Renderer* renderer, SDL_Texture* texture, const std::array<Ui::Vec2, 4>& corners,
                      Ui::Color color);

private:
    // Per point, the offset that moves both neighbouring edges outward by one pixel; false when the outline
    // has no extent.
    bool Miters(std::span<const Ui::Vec2> outline, std::vector<Ui::Vec2>& miters);
    int AddRing(std::span<const Ui::Vec2> outline, const std::vector<Ui::Vec2>* miters, float offset,
                SDL_Color color);
    // Triangles joining two rings of count points starting at vertices first and second.
    void AddStrip(int first, int second, int count);
    // Thin triangles down a convex ring of count vertices, from its topmost point.
    void AddInterior(int first, int count);
    void Submit(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend);

    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;
    std::vector<Ui::Vec2> mEdgeNormals;
    std::vector<Ui::Vec2> mOuter;
    std::vector<Ui::Vec2> mInner;
    std::vector<Ui::Vec2> mOuterMiters;
    std::vector<Ui::Vec2> mInnerMiters;
};

}  // namespace Qel::Kestrav::Vantora::Render
