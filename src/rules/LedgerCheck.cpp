/*
 * Checks a game's ledger from several sides and returns a message for the first rule that fails,
 * or an empty string. It goes from tiles to cards and seats, then back from each seat's holdings
 * to the cards, so that a one-sided change of owner shows up from one direction or the other.
 * Colour groups, the active seat and the knock-out order follow. Nothing is changed on the way.
 */
#include "rules/LedgerCheck.h"

#include <algorithm>
#include <set>

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

std::string BrokenLedgerRule(const GameManager& game, const Board& board) {
    const auto seatOf = [&game](Game::Owner owner) -> const Player& { return game.PlayerAt(SeatOf(owner)); };
    for (const Tile& tile : board.mTiles) {
        if (tile.mTileOwner != Game::Owner::Banker && seatOf(tile.mTileOwner).mIsBankrupt) {
            return "tile " + std::to_string(tile.GetID()) + " is owned by a bankrupt seat";
        }
        if (tile.mCard != nullptr && tile.mCard->GetOwner() != tile.mTileOwner) {
            return "tile " + std::to_string(tile.GetID()) + " and its card disagree on the owner";
        }
        // Listed exactly once: a count of 0 means the seat never received the card, and 2 would
        // make its houses and value count double in the sums over mOwnedCards.
        if (tile.mCard != nullptr && tile.mTileOwner != Game::Owner::Banker) {
            const auto& list = seatOf(tile.mTileOwner).mOwnedCards;
            if (std::count(list.begin(), list.end(), tile.mCard) != 1) {
                return "tile " + std::to_string(tile.GetID()) + " is not listed once in its owner's holdings";
            }
        }
    }
    // The reverse direction: a card left behind in a former owner's list passes the tile loop,
    // which looks only at the current owner's list.
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        for (const Card* card : game.PlayerAt(seat).mOwnedCards) {
            if (card->GetOwner() != OwnerOfSeat(seat)) {
                return "seat " + std::to_string(seat) + " lists a card it does not own";
            }
        }
    }
    for (int group = 0; group < Game::kColourGroupCount; ++group) {
        // The extremes start crossed, so a group without cities gives 0 - 5 and passes the
        // evenness test.
        int lowest = 5;
        int highest = 0;
        bool built = false;
        Game::Owner owner = Game::Owner::Banker;
        bool whole = true;
        for (const Tile& tile : board.mTiles) {
            if (tile.mTileType != Game::TileTypes::City || static_cast<int>(tile.mGroup) != group) {
                continue;
            }
            // A hotel is one level above its houses. Levels 4 and 5 in one group are even, while 3
            // and 5 differ by 2 and fail.
            const int level = tile.mHouses + (tile.mHasHotel ? 1 : 0);
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
            built = built || level > 0;
            // Banker in `owner` means that no city has been seen yet. A tile of the bank also
            // leaves Banker there, but by then `whole` is false and stays so.
            whole = whole && tile.mCard->IsCardInPlay() &&
                    (owner == Game::Owner::Banker || owner == tile.mTileOwner) &&
                    tile.mTileOwner != Game::Owner::Banker;
            owner = tile.mTileOwner;
        }
        if (built && !whole) {
            return "houses stand on group " + std::to_string(group) + ", which is not whole and in play";
        }
        if (highest - lowest > 1) {
            return "group " + std::to_string(group) + " is built unevenly";
        }
    }
    if (game.IsInGame() && game.PlayerAt(game.mActiveID).mIsBankrupt) {
        return "a bankrupt seat is active";
    }
    // The set drops repeats: an order of 2, 0, 2 has three entries but two distinct seats.
    const std::set<int> distinct(game.mKOOrder.begin(), game.mKOOrder.end());
    if (distinct.size() != game.mKOOrder.size()) {
        return "a seat is in the knock-out order twice";
    }
    return {};
}

}  // namespace Qel::Kestrav::Vantora
