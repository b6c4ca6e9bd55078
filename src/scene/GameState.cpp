#include "scene/GameState.h"

#include <string>

#include "dealings/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {
namespace {

const char* StageName(AuctionHouse::Stage stage) {
    switch (stage) {
        case AuctionHouse::Stage::Closed:
            return "Closed";
        case AuctionHouse::Stage::AwaitingBid:
            return "AwaitingBid";
        case AuctionHouse::Stage::AwaitingResult:
            return "AwaitingResult";
        case AuctionHouse::Stage::Won:
            return "Won";
        case AuctionHouse::Stage::Cancelled:
            return "Cancelled";
    }
    return "";
}

nlohmann::json CardNumbers(const std::vector<Card*>& cards) {
    nlohmann::json numbers = nlohmann::json::array();
    for (const Card* card : cards) {
        numbers.push_back(card->mCardID);
    }
    return numbers;
}

nlohmann::json Turn(const GameManager& game) {
    return {{"number", game.mTurnCount},
            {"activeSeat", game.mActiveID},
            {"dice", {game.mRollOnDice1, game.mRollOnDice2}},
            {"roll", game.mRoll},
            {"doubles", game.mDoublesCount},
            {"hasRolled", game.mHasRolled},
            {"jailSkipDouble", game.mJailSkipDouble},
            {"timedOut", game.mTimedOut},
            {"drawingCard", game.mIsDrawingCard},
            {"payOrTakeAChancePending", game.mIsPayOrTakeAChancePending},
            {"currentTile", game.mCurrentTileID},
            {"purchaseOffered", game.mIsPurchaseOffered},
            {"moveComplete", game.mIsMoveComplete}};
}

nlohmann::json PendingTrade(const GameManager& game) {
    if (!game.mPendingTrade) {
        return nullptr;
    }
    const GameManager::TradeOffer& offer = *game.mPendingTrade;
    return {{"initiator", offer.mInitiatorID},         {"decider", offer.mDeciderID},
            {"deciderCards", offer.mDeciderCards},     {"initiatorCards", offer.mInitiatorCards},
            {"initiatorMoney", offer.mInitiatorMoney}, {"deciderMoney", offer.mDeciderMoney}};
}

nlohmann::json Players(const GameManager& game) {
    nlohmann::json players = nlohmann::json::array();
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        const Player& player = game.PlayerAt(seat);
        nlohmann::json cards = nlohmann::json::array();
        for (const Card* card : player.mOwnedCards) {
            cards.push_back(card->GetCardID());
        }
        players.push_back({{"seat", seat},
                           {"name", player.mName},
                           {"money", player.mMoney},
                           {"tile", player.mPiece != nullptr ? player.mPiece->GetTileID() : 0},
                           {"inJail", player.mIsInJail},
                           {"jailTurns", player.mWasInJailTurns},
                           {"inDebt", player.mIsInDebt},
                           {"bankrupt", player.mIsBankrupt},
                           {"inAuction", player.mIsInAuction},
                           {"inTrade", player.mIsInTrade},
                           {"afkCount", player.afkCount},
                           {"chanceJailCard", player.mHasGetOutOfJailChanceCard},
                           {"chestJailCard", player.mHasGetOutOfJailCommunityChestCard},
                           {"cards", cards}});
    }
    return players;
}

nlohmann::json Tiles(const GameManager& game) {
    nlohmann::json tiles = nlohmann::json::array();
    for (const Tile& tile : game.mBoard->mTiles) {
        if (tile.mCard == nullptr) {
            continue;
        }
        const nlohmann::json owner = tile.mTileOwner == Game::Owner::Banker
                                         ? nlohmann::json(nullptr)
                                         : nlohmann::json(SeatOf(tile.mTileOwner));
        tiles.push_back({{"tile", tile.GetID()},
                         {"owner", owner},
                         {"houses", tile.mHouses},
                         {"hotel", tile.mHasHotel},
                         {"mortgaged", tile.mCard->IsCardInMortgage()},
                         {"inTrade", tile.mCard->IsCardInTrade()}});
    }
    return tiles;
}

// A deck from the top down, the cards drawn since it was last refilled, and whether its get-out-of-jail
// card is out with a seat.
nlohmann::json DeckRecord(const std::vector<Card*>& order, const std::vector<Card*>& used,
                          const Card* jailCard) {
    return {{"order", CardNumbers(order)},
            {"used", CardNumbers(used)},
            {"jailCardHeld", jailCard != nullptr && jailCard->mIsPlayerOwned}};
}

nlohmann::json Auction(const AuctionHouse& auction) {
    nlohmann::json bidders = nlohmann::json::array();
    for (const AuctionHouse::AuctionPlayers& bidder : auction.mAuctionPlayers) {
        bidders.push_back({{"bid", bidder.bidMoney}, {"folded", bidder.folded}});
    }
    const nlohmann::json tile = auction.mCurrentTile != nullptr
                                    ? nlohmann::json(auction.mCurrentTile->GetID())
                                    : nlohmann::json(nullptr);
    return {{"stage", StageName(auction.CurrentStage())}, {"tile", tile},
            {"startSeat", auction.mAuctionStartPlayerID}, {"awaitedBidder", auction.mCurrentBidSessionID},
            {"minimumBid", auction.mCurrentBidAmount},    {"bidders", bidders}};
}

}  // namespace

nlohmann::json GameStateJson(const GameManager& game) {
    const CardManager& cards = *game.mCardManager;
    return {
        {"turn", Turn(game)},
        {"koOrder", game.mKOOrder},
        {"onlineComputerSeats", game.mFakePlayerIDs},
        {"players", Players(game)},
        {"tiles", Tiles(game)},
        {"decks",
         {{"chance", DeckRecord(cards.mChanceCards, cards.mUsedChanceCards, cards.mGetOutOfJailChanceCard)},
          {"chest", DeckRecord(cards.mCommunityChestCards, cards.mUsedCommunityChestCards,
                               cards.mGetOutOfJailCommunityChestCard)}}},
        {"auction", game.mAuctionHouse != nullptr ? Auction(*game.mAuctionHouse) : nlohmann::json(nullptr)},
        {"pendingTrade", PendingTrade(game)}};
}

std::uint64_t GameStateHash(const GameManager& game) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : GameStateJson(game).dump()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace Qel::Kestrav::Vantora
