#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

class Card;
class GameManager;
class Piece;
class Tile;

// The ledger of one participant and the rule questions asked of it.
class Player {
public:
    enum class Controller : int { Player, AI };

    bool IsAI() const { return mController == Controller::AI; }
    bool IsPlayer() const { return mController == Controller::Player; }

    void BoughtTile(const Tile& tile);
    int GetOwnedCards() const { return static_cast<int>(mOwnedCards.size()); }
    int GetHouseCount() const;
    int GetHotelCount() const;
    bool IsOwnerOfAllCardsInGroup(int cardInGroupCount, Game::Group group) const;
    void ToggleAuctionMode(bool flag) { mIsInAuction = flag; }

    // Uncovers the tiles eligible for the mode; the caller has covered the whole board first.
    void LoadEligibleProperties(Game::IngameMode mode) const;
    static bool IsHouseBuildSymmetricallyValid(const Card& card, std::span<Card* const> groupCards);
    static bool IsHouseSellSymmetricallyValid(const Card& card, std::span<Card* const> groupCards);

    bool CanRepayDebt(int overloadDebt) const;
    bool NeedsMoney() const { return mMoney < 100; }
    bool IsCloseToFallingInDebt() const { return mMoney >= 0 && mMoney < 20; }
    bool HasRedeemableProperties() const;
    // A card the mortgage mode lights: in play, not in a trade, and no building on it or its group.
    static bool IsMortgageable(const Card& card);
    bool HasMortgageableProperties() const;
    bool IsBuildingHousesFeasible() const;
    // Hands `visit` each colour group owned whole with every card in play and none in trade, in group order,
    // the cards in owned order; stops at the first visit that returns true, and then returns true.
    using GroupVisit = std::function<bool(std::span<Card* const> groupCards)>;
    bool VisitCompleteBuildableGroups(const GroupVisit& visit) const;
    bool IsGroupableCardsOwnedByOtherPlayers() const;
    std::vector<Card*> GetCardsNeededFromOtherPlayers() const;
    bool HasRecentlyTraded();
    void OnAFK() { ++afkCount; }
    static constexpr int kTimeOutsBeforeKick = 3;
    bool IsEligibleForKick() const { return afkCount == kTimeOutsBeforeKick; }
    // How many more timed-out turns remove the seat.
    int TimeOutsLeft() const { return kTimeOutsBeforeKick - afkCount; }
    void OnBankrupt();

    std::string mName = "Player";
    std::string mPicture;  // picture identifier; empty for none
    Piece* mPiece = nullptr;
    int mID = 0;
    Controller mController = Controller::Player;
    Game::Owner mOwner = Game::Owner::Player1;
    int mMoney = 1000;
    bool mIsInJail = false;
    int mWasInJailTurns = 0;
    bool mIsInAuction = false;
    std::vector<Card*> mOwnedCards;
    bool mHasGetOutOfJailChanceCard = false;
    bool mHasGetOutOfJailCommunityChestCard = false;
    int mColor = 0;  // index into the seat colour table
    bool mIsBankrupt = false;
    bool mIsInDebt = false;
    bool mIsInTrade = false;
    GameManager* mGame = nullptr;
    int countSinceTrade = 0;
    int afkCount = 0;

private:
    bool IsHeldByOther(const Card& card) const;
};

}  // namespace Qel::Kestrav::Vantora
