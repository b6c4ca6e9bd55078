#include "presentation/BoardLayout.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

// A corner is this share of the board's side; it keeps side tiles a little taller than they are wide.
constexpr float kCornerShare = 0.132f;

}  // namespace

BoardPreset PresetFor(float heightOverWidth) {
    if (heightOverWidth >= 1.7f) {
        return {"16:9", 900.0f};
    }
    if (heightOverWidth >= 1.59f) {
        return {"16:10", 1000.0f};
    }
    if (heightOverWidth >= 1.5f) {
        return {"3:2", 1200.0f};
    }
    return {"4:3", 1600.0f};
}

BoardGeometry LayOutBoard(float side, int tilesPerRow) {
    BoardGeometry board;
    board.mSide = side;
    board.mCorner = side * kCornerShare;
    board.mTileWidth = (side - 2.0f * board.mCorner) / static_cast<float>(tilesPerRow);
    const float a = side / 2.0f - board.mCorner / 2.0f;
    const float c = board.mCorner;
    const float w = board.mTileWidth;
    // Corner r, then the direction its side runs in and the side's turn.
    struct Side {
        Ui::Vec2 mCorner;
        Ui::Vec2 mDirection;
        float mRotation;
    };
    const Side sides[4] = {{{a, a}, {-1, 0}, 0.0f},
                           {{-a, a}, {0, -1}, 90.0f},
                           {{-a, -a}, {1, 0}, 180.0f},
                           {{a, -a}, {0, 1}, -90.0f}};
    for (int r = 0; r < 4; ++r) {
        const Side& s = sides[r];
        board.mSlots.push_back(TileSlot{s.mCorner, {c, c}, 0.0f, -1});
        for (int k = 0; k < tilesPerRow; ++k) {
            const float along = c / 2.0f + w / 2.0f + static_cast<float>(k) * w;
            board.mSlots.push_back(TileSlot{s.mCorner + s.mDirection * along, {w, c}, s.mRotation, r});
        }
    }
    return board;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
