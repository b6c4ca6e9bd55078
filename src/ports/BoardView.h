#pragma once

#include <functional>

namespace Qel::Kestrav::Vantora {

class Tile;
class Card;

enum class TileEffect { Purchase, House, Hotel, Mortgage };

// What the board shows of tiles and deed cards. The tile and the card keep the state of what they show;
// the view draws it whenever they report a change.
class BoardView {
public:
    virtual ~BoardView() = default;

    virtual void OnTileChanged(const Tile& tile) = 0;
    // onEnd, when not empty, is called once when the effect has finished playing.
    virtual void PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) = 0;
    virtual void ShowExtraBoardOverlay(bool shown) = 0;
    virtual void OnCardChanged(const Card& card) = 0;
};

}  // namespace Qel::Kestrav::Vantora
