#pragma once

#include <functional>
#include <vector>

#include "platform/Random.h"
#include "ports/Callbacks.h"
#include "ports/ComputerOpponent.h"

namespace Qel::Kestrav::Vantora {

class Card;
class GameManager;
class Player;
class Tile;

// Plays the computer seats of this device through the same action operations a person's controls call,
// each decision after a fixed pause so that the others can follow.
class AI final : public ComputerOpponent {
public:
    enum class Deal { IsBadDeal, IsOkayDeal, IsGoodDeal, IsVeryGoodDeal };

    static constexpr double kDecisionSeconds = 2.0;
    static constexpr double kRaiseMoneyStepSeconds = 1.0;

    AI(GameManager& game, Platform::Random random, Platform::Random auctionRandom)
        : mGame(&game), r(random), mAuctionRandom(auctionRandom) {}

    void OnCurrentTurn(Player& player) override;
    void OnPerformMove(Tile& tile) override;
    void DecideOnPayOrTakeAChance() override;
    void OnTurnComplete() override;
    void OnAIBidSession(int seat) override;
    void DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                       int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney,
                       JobQueueComplete onJobComplete) override;
    void OnTradeStatusComplete() override;
    void OnTradedMortgagedProperty(int id) override;

    void AIDecisionMaking();
    void HandleInDebt();
    void RecoverTotalMoney();
    void HandleInJail(const DecisionComplete& decisionComplete);
    void HandleExcessFunds();
    void OnPreRollDecisionsComplete();
    void OnRollDice();
    // One step of raising money: sell a hotel, else a house, else mortgage; repeated until out of debt.
    void RecoverMoney(DecisionComplete decisionComplete);
    void RecoveredAmount(DecisionComplete decisionComplete);
    void AIRedeemProperty();
    void AIBuildHouse();
    void AIOfferTrade();
    void PerformMove();
    void EndTurn();
    void DeclareBankruptcy();

    // The grade of a trade offer: what the initiator would receive (A) against what this seat would
    // (D), whether it would break up a group it holds several cards of, and whether it is short of money.
    static Deal GradeDeal(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate);
    bool IsDealFeasible(int initiatorID, int deciderID, Deal currentDeal) const;
    void DecideDealMerit(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, int initiatorID,
                         int deciderID, bool beConsiderate, JobQueueComplete onJobComplete);
    void AcceptOffer();
    void DeclineOffer();

    GameManager* mGame;
    Player* mAIPlayer = nullptr;
    Tile* mCurrentTile = nullptr;
    Platform::Random r;
    // The bids draw from a stream of their own, so that a bid does not shift the turn decisions.
    Platform::Random mAuctionRandom;
    JobQueueComplete mTradeJobComplete;

private:
    // A decision step `seconds` from now at normal speed, taken only while this device still plays `seat`.
    void Later(double seconds, int seat, std::function<void()> step);
    // The card among `cards` that scores highest, the first on ties; none when the list is empty.
    template <typename Cards, typename Score>
    static Card* Best(const Cards& cards, Score score);
};

}  // namespace Qel::Kestrav::Vantora
