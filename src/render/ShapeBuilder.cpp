/*
 * Turns shapes into triangle lists and hands them to SDL. An outline from RoundedOutline, its
 * detail chosen with SegmentsFor, goes to FillConvex or FillBand. These let Miters work out how
 * each point moves per pixel of offset, add shifted copies of the outline with AddRing, join the
 * copies with AddStrip and finish in Submit. The drawing methods share one vertex and one index
 * buffer, which Submit empties, so a shape has to end with Submit before the next one begins.
 */
#include "render/ShapeBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qel::Kestrav::Vantora::Render {

namespace {

using Ui::Vec2;

// Points of a quarter circle for each segment count, computed once.
struct ArcTable {
    // The first index is the segment count, the second the step. Row n holds steps 0 to n, so both
    // sizes need one more than the maximum.
    std::array<std::array<Vec2, ShapeBuilder::kMaxSegmentsPerCorner + 1>,
               ShapeBuilder::kMaxSegmentsPerCorner + 1>
        points;

    ArcTable() {
        for (int segments = 1; segments <= ShapeBuilder::kMaxSegmentsPerCorner; ++segments) {
            for (int step = 0; step <= segments; ++step) {
                // With 2 segments the steps lie at 0, 45 and 90 degrees.
                const double angle = std::numbers::pi / 2 * step / segments;
                points[static_cast<std::size_t>(segments)][static_cast<std::size_t>(step)] = {
                    static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
            }
        }
    }
};

const ArcTable& Arcs() {
    static const ArcTable table;
    return table;
}

SDL_Color ToSdl(Ui::Color color) {
    return {color.r, color.g, color.b, color.a};
}

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

void ShapeBuilder::RoundedOutline(const Ui::Rect& local, float radius, int segmentsPerCorner,
                                  const Ui::Transform& toWindow, std::vector<Vec2>& out) {
    out.clear();
    // A 100 by 40 rectangle with radius 30 gets 20, so the arcs on its short sides meet without
    // crossing. Width and height must not be negative, as std::clamp needs an upper bound no lower
    // than the lower one.
    const float r = std::clamp(radius, 0.0f, std::min(local.w, local.h) / 2);
    const int segments = std::clamp(segmentsPerCorner, 1, kMaxSegmentsPerCorner);
    const auto& arc = Arcs().points[static_cast<std::size_t>(segments)];
    // Corner centres clockwise from the top left, each with the direction its arc starts in.
    const Vec2 centres[4] = {{local.x + r, local.y + r},
                             {local.x + local.w - r, local.y + r},
                             {local.x + local.w - r, local.y + local.h - r},
                             {local.x + r, local.y + local.h - r}};
    for (int corner = 0; corner < 4; ++corner) {
        const Vec2 centre = centres[corner];
        // Both ends of the arc are included, giving segments + 1 points per corner: 4 segments
        // make 20 points in all. Radius zero repeats the corner point instead of dropping it,
        // which keeps the count the same for every radius.
        for (int step = 0; step <= segments; ++step) {
            const Vec2 unit = arc[static_cast<std::size_t>(step)];
            // Quarter turns of (cos, sin): the top-left arc runs from pointing left to pointing up.
            Vec2 direction;
            switch (corner) {
                case 0:
                    direction = {-unit.x, -unit.y};
                    break;
                case 1:
                    direction = {unit.y, -unit.x};
                    break;
                case 2:
                    direction = {unit.x, unit.y};
                    break;
                default:
                    direction = {-unit.y, unit.x};
                    break;
            }
            // The arc is laid out in local units before mapping, so it turns and scales with the
            // view.
            out.push_back(toWindow.Apply(centre + direction * r));
        }
    }
}

int ShapeBuilder::SegmentsFor(float radiusPixels) {
    // One segment per two pixels of radius: 10 gives 5, 0 still gives 1, and 40 would give 20 but
    // stops at 16.
    return std::clamp(static_cast<int>(std::ceil(radiusPixels / 2)), 1, kMaxSegmentsPerCorner);
}

// Finds a unit normal for each edge, then combines the two normals that meet at each point. On
// false, miters is left empty. It is cleared first, so it must not be the storage that outline
// views.
bool ShapeBuilder::Miters(std::span<const Vec2> outline, std::vector<Vec2>& miters) {
    const std::size_t count = outline.size();
    miters.clear();
    if (count < 3) {
        return false;
    }
    float area = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 a = outline[i];
        const Vec2 b = outline[(i + 1) % count];
        // The sum is twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gives 0 +
        // 100 + 100 + 0 = 200.
        area += a.x * b.y - b.x * a.y;
    }
    if (std::abs(area) < 1e-3f) {
        return false;
    }
    // With y down a positive area runs clockwise, and (dy, -dx) points out of it.
    const float side = area > 0 ? 1.0f : -1.0f;
    mEdgeNormals.assign(count, Vec2{});
    std::size_t lastValid = count;
    for (std::size_t i = 0; i < count; ++i) {
        const Vec2 edge = outline[(i + 1) % count] - outline[i];
        const float length = std::hypot(edge.x, edge.y);
        if (length > 1e-4f) {
            // For the top edge (10, 0) of a clockwise square this gives (0, -1), which points up
            // and out. Edges too short to have a direction keep the zero vector, which marks them
            // for the pass below.
            mEdgeNormals[i] = Vec2{edge.y, -edge.x} * (side / length);
            lastValid = i;
        }
    }
    if (lastValid == count) {
        return false;
    }
    // Points that coincide (a corner of radius zero) borrow the normal of the edge before them.
    Vec2 carried = mEdgeNormals[lastValid];
    // Starting from the last usable edge makes the borrowing wrap around, so a zero-length edge at
    // index 0 gets a normal too.
    for (std::size_t i = 0; i < count; ++i) {
        if (mEdgeNormals[i] == Vec2{}) {
            mEdgeNormals[i] = carried;
        } else {
            carried = mEdgeNormals[i];
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Normal i belongs to the edge from point i to point i + 1, so edges i - 1 and i meet
        // here. Adding count first keeps the unsigned index from wrapping below zero.
        const Vec2 before = mEdgeNormals[(i + count - 1) % count];
        const Vec2 after = mEdgeNormals[i];
        // Long spikes at very sharp corners are capped.
        const float join = std::max(0.25f, 1 + Dot(before, after));
        // On a straight run the sum 2n is divided by 2, giving n. At a square corner (-1, 0) and
        // (0, -1) give (-1, -1), which moves both edges by exactly one pixel. With the cap no
        // miter is longer than about 2.83.
        miters.push_back((before + after) * (1 / join));
    }
    return true;
}

// Appends one vertex per outline point and returns the index of the first, which AddStrip and
// AddInterior need because several rings share the buffer. A positive offset moves outward;
// without miters the points stay where they are.
int ShapeBuilder::AddRing(std::span<const Vec2> outline, const std::vector<Vec2>* miters, float offset,
                          SDL_Color color) {
    const int first = static_cast<int>(mVertices.size());
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 at = miters ? outline[i] + (*miters)[i] * offset : outline[i];
        mVertices.push_back(SDL_Vertex{{at.x, at.y}, color, {0, 0}});
    }
    return first;
}

// Each pair of neighbouring points spans a quad of two triangles, and the last quad wraps back to
// point 0. Both rings need count vertices in matching order.
void ShapeBuilder::AddStrip(int first, int second, int count) {
    for (int i = 0; i < count; ++i) {
        const int next = (i + 1) % count;
        mIndices.insert(mIndices.end(),
                        {first + i, first + next, second + next, first + i, second + next, second + i});
    }
}

void ShapeBuilder::AddInterior(int first, int count) {
    if (count < 3) {
        return;
    }
    const auto y = [&](int i) { return mVertices[static_cast<std::size_t>(first + i)].position.y; };
    int top = 0;
    for (int i = 1; i < count; ++i) {
        // The strict comparison keeps the first of several equally high points.
        top = y(i) < y(top) ? i : top;
    }
    // Walks both chains down from the top at once, always taking the higher next point.
    int forward = (top + 1) % count;
    int backward = (top + count - 1) % count;
    mIndices.insert(mIndices.end(), {first + top, first + forward, first + backward});
    // A ring of count points takes count - 2 triangles, one of which is already made. An upright
    // square starting at its top left gets 0, 1, 3 and then 1, 2, 3.
    for (int made = 1; made < count - 2; ++made) {
        const int nextForward = (forward + 1) % count;
        const int nextBackward = (backward + count - 1) % count;
        // On the last step both candidates are the same remaining vertex, so the forward branch
        // closes the shape.
        if (y(nextForward) <= y(nextBackward)) {
            mIndices.insert(mIndices.end(), {first + forward, first + nextForward, first + backward});
            forward = nextForward;
        } else {
            mIndices.insert(mIndices.end(), {first + backward, first + forward, first + nextBackward});
            backward = nextBackward;
        }
    }
}

// Draws what has been collected and empties both buffers, even when there was nothing to draw, so
// that the next shape's indices start at 0. With a texture, blend has no effect: SDL then uses the
// texture's own blend mode.
void ShapeBuilder::Submit(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend) {
    if (!mIndices.empty()) {
        // Untextured triangles blend by the renderer's mode.
        if (!texture) {
            SDL_SetRenderDrawBlendMode(renderer, blend);
        }
        SDL_RenderGeometry(renderer, texture, mVertices.data(), static_cast<int>(mVertices.size()),
                           mIndices.data(), static_cast<int>(mIndices.size()));
    }
    mVertices.clear();
    mIndices.clear();
}

void ShapeBuilder::FillConvex(SDL_Renderer* renderer, std::span<const Vec2> outline, Ui::Color color) {
    if (color.a == 0) {
        return;
    }
    // Every triangle costs the software rasteriser a set-up, so repeated points go.
    mOuter.clear();
    for (const Vec2 point : outline) {
        if (mOuter.empty() ||
            std::abs(point.x - mOuter.back().x) + std::abs(point.y - mOuter.back().y) > 1e-3f) {
            mOuter.push_back(point);
        }
    }
    // The ends are neighbours too. When the radius is half the height, the last arc ends on the
    // point where the first began.
    while (mOuter.size() > 1 &&
           std::abs(mOuter.front().x - mOuter.back().x) + std::abs(mOuter.front().y - mOuter.back().y) <=
               1e-3f) {
        mOuter.pop_back();
    }
    if (!Miters(mOuter, mOuterMiters)) {
        return;
    }
    const int count = static_cast<int>(mOuter.size());
    // The fringe straddles the true edge: half a pixel in, half out. An opaque inside needs no blending,
    // which the software renderer draws without an intermediate surface.
    int inner = AddRing(mOuter, &mOuterMiters, -0.5f, ToSdl(color));
    AddInterior(inner, count);
    if (color.a == 255) {
        Submit(renderer, nullptr, SDL_BLENDMODE_NONE);
        // Submit has just emptied the buffers, so the inner ring is added again for the fringe to
        // refer to. For a translucent colour it is still there, and inside and fringe go out in
        // one call.
        inner = AddRing(mOuter, &mOuterMiters, -0.5f, ToSdl(color));
    }
    const int outer = AddRing(mOuter, &mOuterMiters, 0.5f, ToSdl(color.WithAlpha(0)));
    AddStrip(inner, outer, count);
    Submit(renderer, nullptr, SDL_BLENDMODE_BLEND);
}

void ShapeBuilder::FillBand(SDL_Renderer* renderer, std::span<const Vec2> outer, std::span<const Vec2> inner,
                            Ui::Color color) {
    if (color.a == 0 || outer.size() != inner.size()) {
        return;
    }
    // Repeated points stay in, unlike in FillConvex, because AddStrip joins point i of one outline
    // to point i of the other.
    mOuter.assign(outer.begin(), outer.end());
    mInner.assign(inner.begin(), inner.end());
    if (!Miters(mOuter, mOuterMiters)) {
        return;
    }
    // A hole that collapsed to a line or a point gets no fringe of its own.
    const bool hasHole = Miters(mInner, mInnerMiters);
    const int count = static_cast<int>(mOuter.size());
    const SDL_Color solid = ToSdl(color);
    const SDL_Color clear = ToSdl(color.WithAlpha(0));
    const int outerClear = AddRing(mOuter, &mOuterMiters, 0.5f, clear);
    const int outerSolid = AddRing(mOuter, &mOuterMiters, -0.5f, solid);
    // Outward from the hole means into the band, so a band 4 pixels wide is solid for 3, with a
    // one-pixel fringe centred on each edge.
    const int innerSolid = AddRing(mInner, hasHole ? &mInnerMiters : nullptr, 0.5f, solid);
    AddStrip(outerSolid, outerClear, count);
    AddStrip(innerSolid, outerSolid, count);
    if (hasHole) {
        AddStrip(AddRing(mInner, &mInnerMiters, -0.5f, clear), innerSolid, count);
    }
    Submit(renderer, nullptr, SDL_BLENDMODE_BLEND);
}

void ShapeBuilder::TexturedQuad(SDL_Renderer* renderer, SDL_Texture* texture,
                                const std::array<Vec2, 4>& corners, Ui::Color color) {
    const SDL_Color shade = ToSdl(color);
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        mVertices.push_back(SDL_Vertex{{corners[i].x, corners[i].y}, shade, uv[i]});
    }
    // These indices are absolute and rely on the vertex buffer having been empty on entry.
    mIndices.insert(mIndices.end(), {0, 1, 2, 0, 2, 3});
    Submit(renderer, texture, SDL_BLENDMODE_BLEND);
}

}  // namespace Qel::Kestrav::Vantora::Render
