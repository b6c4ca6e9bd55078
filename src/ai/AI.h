#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Random.h"
#include "ports/Callbacks.h"
#include "ports/ComputerOpponent.h"
#include "rules/Game.h"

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
    // A computer asks the same seat for a card at most once in this many turns (of all seats).
    static constexpr int kTurnsBetweenOffersToASeat = 12;
    // A computer's offer for a card is at most a fifth below its price.
    static constexpr int kOfferDiscountDivisor = 5;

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
    // The money to offer for `wanted`, from a fifth below its price up to the price; none when this seat
    // cannot pay the price, asked its owner too recently, or the owner, a computer, would refuse it.
    std::optional<int> OfferFor(const Card& wanted);
    void PerformMove();
    void EndTurn();
    void DeclareBankruptcy();

    // The grade of a trade offer: what the initiator would receive (A) against what this seat would
    // (D), whether it would break up a group it holds several cards of, and whether it is short of money.
    static Deal GradeDeal(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate);
    bool IsDealFeasible(int initiatorID, int deciderID, Deal currentDeal) const;
    // The grade `decider` gives an offer that asks its cards and money for the initiator's.
    static Deal Appraise(const Player& decider, const std::vector<const Card*>& deciderCards,
                         int deciderMoney, int initiatorMoney,
                         const std::vector<const Card*>& initiatorCards);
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
    // The turn count at each seat's last offer to each other seat, -1 before the first.
    std::array<std::array<int, Game::kMaxSeats>, Game::kMaxSeats> mLastOfferTurn = [] {
        std::array<std::array<int, Game::kMaxSeats>, Game::kMaxSeats> never{};
        for (auto& row : never) {
            row.fill(-1);
        }
        return never;
    }();

    // A decision step `seconds` from now at normal speed, taken only while this device still plays `seat`.
    void Later(double seconds, int seat, std::function<void()> step);
    // The card among `cards` that `keep` accepts and that scores highest, the first on ties; none when `keep`
    // accepts none.
    template <typename Cards, typename Keep, typename Score>
    static Card* Best(const Cards& cards, Keep keep, Score score);
};

}  // namespace Qel::Kestrav::Vantora
