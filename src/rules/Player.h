#pragma once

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
    static bool IsHouseBuildSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards);
    static bool IsHouseSellSymmetricallyValid(const Card& card, const std::vector<Card*>& groupCards);

    bool CanRepayDebt(int overloadDebt) const;
    bool NeedsMoney() const { return mMoney < 100; }
    bool IsCloseToFallingInDebt() const { return mMoney >= 0 && mMoney < 20; }
    bool HasRedeemableProperties() const;
    bool IsBuildingHousesFeasible() const;
    bool IsGroupableCardsOwnedByOtherPlayers() const;
    std::vector<Card*> GetCardsNeededFromOtherPlayers() const;
    bool HasRecentlyTraded();
    void OnAFK() { ++afkCount; }
    bool IsEligibleForKick() const { return afkCount == 3; }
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
    // Fills `groupCards` with the owned cards of colour group `group` that are in play and not in trade, in
    // owned order; true when they are the whole group. The caller's vector is reused, so its capacity is
    // kept.
    bool CompleteBuildableGroup(Game::Group group, std::vector<Card*>& groupCards) const;
};

}  // namespace Qel::Kestrav::Vantora
