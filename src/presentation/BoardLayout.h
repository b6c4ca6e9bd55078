#pragma once

#include <string_view>
#include <vector>

#include "ui/Geometry.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The board size chosen by the screen's height over its width.
struct BoardPreset {
    std::string_view mName;
    float mSize = 0.0f;
};
BoardPreset PresetFor(float heightOverWidth);

// Where one tile stands, in the board's own units with the board's centre at 0,0 and y downwards.
// mSize is the tile's own frame (width along the board edge, height towards the centre) before rotation.
struct TileSlot {
    Ui::Vec2 mCentre;
    Ui::Vec2 mSize;
    float mRotation = 0.0f;
    // 0 to 3 for the sides, -1 for a corner.
    int mSide = -1;
};

struct BoardGeometry {
    float mSide = 0.0f;
    float mCorner = 0.0f;
    float mTileWidth = 0.0f;
    std::vector<TileSlot> mSlots;
};

// The ring of 4N+4 tiles on a square board: corner 0 bottom right, side 0 running left along the bottom,
// corner 1 bottom left, side 1 running up, corner 2 top left, side 2 running right, corner 3 top right,
// side 3 running down. Side tiles face the centre: side 1 turned 90 degrees clockwise, side 2 by 180,
// side 3 by 90 anticlockwise.
BoardGeometry LayOutBoard(float side, int tilesPerRow);

}  // namespace Qel::Kestrav::Vantora::Presentation
