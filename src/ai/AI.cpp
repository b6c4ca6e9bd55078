/*
 * Plays computer seats as chains of short steps, which mostly wait in Later before they act on the
 * game. OnCurrentTurn chooses between debt, jail and spending, and unless the seat goes bankrupt
 * the chosen path leads through OnPreRollDecisionsComplete to OnRollDice. The game then calls back
 * through OnPerformMove and OnTurnComplete for the rest of the turn. These turn steps share
 * mAIPlayer, which the entry points set and the delayed steps read when they run. Auction bids and
 * trade answers can concern a seat that is not on turn, so they take the seat as an argument and
 * leave mAIPlayer alone.
 */
#include "ai/AI.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "dealings/TradeController.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {
namespace {

// Both fines serve only to check what the seat can afford; the game calls that pay them are given
// no amount.
constexpr int kJailFine = 100;
constexpr int kChestFine = 10;

// A template because DecideOnTrade passes vectors of Card* and Appraise vectors of const Card*,
// which do not convert into each other. An empty list is worth 0.
template <typename Cards>
int MortgageValues(const Cards& cards) {
    int sum = 0;
    for (const Card* card : cards) {
        sum += card->mProperty->mMortgageValue;
    }
    return sum;
}

// Whether the decider holds more than one card of the group of a card asked from it.
template <typename Cards>
bool BreaksUpGroup(const Player& decider, const Cards& asked) {
    return std::any_of(asked.begin(), asked.end(), [&decider](const Card* card) {
        // The asked card is itself among the decider's cards and counts as one, so only a second
        // card of the group makes the count exceed 1.
        return std::count_if(decider.mOwnedCards.begin(), decider.mOwnedCards.end(), [card](const Card* own) {
                   return own->mTile->mGroup == card->mTile->mGroup;
               }) > 1;
    });
}

}  // namespace

template <typename Cards, typename Keep, typename Score>
Card* AI::Best(const Cards& cards, Keep keep, Score score) {
    Card* best = nullptr;
    for (Card* card : cards) {
        if (keep(*card) && (best == nullptr || score(*card) > score(*best))) {
            best = card;
        }
    }
    return best;
}

// The seat is captured when the step is queued and checked when the pause is over. The step itself
// reads mAIPlayer and the balances only then, so it acts on the state of that moment.
void AI::Later(double seconds, int seat, std::function<void()> step) {
    // The seat may pass to another device meanwhile (a new master client), or this device's own game may end
    // (its connection lost); then this device stops.
    mGame->After(mGame->Paced(seconds), [this, seat, step = std::move(step)] {
        if (mGame->IsInGame() && mGame->PlayerAt(seat).IsAI()) {
            step();
        }
    });
}

void AI::OnCurrentTurn(Player& player) {
    mAIPlayer = &player;
    AIDecisionMaking();
}

void AI::AIDecisionMaking() {
    // Debt comes first because it blocks the roll. Jail comes before spending, so a jailed seat
    // redeems, builds and offers nothing before it rolls.
    if (mAIPlayer->mIsInDebt || mAIPlayer->mMoney < 0) {
        HandleInDebt();
    } else if (mAIPlayer->mIsInJail) {
        HandleInJail([this] { OnPreRollDecisionsComplete(); });
    } else {
        HandleExcessFunds();
    }
}

void AI::HandleInDebt() {
    if (mAIPlayer->CanRepayDebt(-1)) {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { RecoverTotalMoney(); });
    } else {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { DeclareBankruptcy(); });
    }
}

void AI::RecoverTotalMoney() {
    RecoverMoney([this] { OnPreRollDecisionsComplete(); });
}

void AI::DeclareBankruptcy() {
    mGame->AIDeclareBankruptcy();
}

// A card is used up before money is spent, and a seat with exactly 100 still pays. With neither,
// the seat stays in jail and goes on to roll; the callback is signalled in all three cases.
void AI::HandleInJail(const DecisionComplete& decisionComplete) {
    if (mAIPlayer->mHasGetOutOfJailChanceCard || mAIPlayer->mHasGetOutOfJailCommunityChestCard) {
        mGame->UseJailFreeCard();
    } else if (mAIPlayer->mMoney >= kJailFine) {
        mGame->PayJail100Fine();
    }
    Signal(decisionComplete);
}

// At most one of these actions happens per turn, since each leads on to the roll and not back
// here. A seat with three mortgaged cards it could redeem therefore redeems one a turn, and builds
// only in a turn with nothing to redeem.
void AI::HandleExcessFunds() {
    if (mAIPlayer->HasRedeemableProperties()) {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { AIRedeemProperty(); });
    } else if (mAIPlayer->IsBuildingHousesFeasible()) {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { AIBuildHouse(); });
    } else if (mAIPlayer->IsGroupableCardsOwnedByOtherPlayers() && !mAIPlayer->HasRecentlyTraded()) {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { AIOfferTrade(); });
    } else {
        OnPreRollDecisionsComplete();
    }
}

void AI::OnPreRollDecisionsComplete() {
    Later(kDecisionSeconds, mAIPlayer->mID, [this] { OnRollDice(); });
}

void AI::OnRollDice() {
    // A deal made before the roll may have left the seat owing money, and a seat in debt may not roll.
    if (mAIPlayer->mMoney < 0) {
        HandleInDebt();
        return;
    }
    mGame->OnRollDice();
}

void AI::RecoverMoney(DecisionComplete decisionComplete) {
    const std::vector<Card*>& owned = mAIPlayer->mOwnedCards;
    // Best's result is dereferenced directly in the two selling branches, so a count above 0 has
    // to mean that an owned card passes the filter.
    if (mAIPlayer->GetHotelCount() > 0) {
        const auto hotel = [](const Card& c) { return c.HasHotel(); };
        const auto demolition = [](const Card& c) { return c.mProperty->mDemolition; };
        mGame->SellHousesAndHotel(*Best(owned, hotel, demolition)->mTile);
    } else if (mAIPlayer->GetHouseCount() > 0) {
        // Only tiles at the greatest height qualify: with 3, 3 and 2 houses, the two tiles at 3
        // compete on mConstruction and the one at 2 has to wait.
        int most = 0;
        for (const Card* card : owned) {
            most = std::max(most, card->mTile->mHouses);
        }
        const auto tallest = [most](const Card& c) { return c.mTile->mHouses == most; };
        const auto construction = [](const Card& c) { return c.mProperty->mConstruction; };
        mGame->SellHousesAndHotel(*Best(owned, tallest, construction)->mTile);
    } else {
        const auto inPlay = [](const Card& c) { return c.IsCardInPlay(); };
        const auto buyout = [](const Card& c) { return c.mProperty->mBuyout; };
        Card* const mortgaged = Best(owned, inPlay, buyout);
        // Only reached when the holdings cannot cover the debt after all; giving up beats waiting forever.
        if (mortgaged == nullptr) {
            DeclareBankruptcy();
            return;
        }
        mGame->MortgageCard(*mortgaged->mTile);
    }
    RecoveredAmount(std::move(decisionComplete));
}

// A balance of 0 counts as recovered. Below that, another RecoverMoney pass is queued and carries
// the callback along, so the callback runs once, after the last pass.
void AI::RecoveredAmount(DecisionComplete decisionComplete) {
    if (mAIPlayer->mMoney < 0) {
        Later(kRaiseMoneyStepSeconds, mAIPlayer->mID,
              [this, decisionComplete = std::move(decisionComplete)] { RecoverMoney(decisionComplete); });
        return;
    }
    Signal(decisionComplete);
}

// Redeeming may take the balance down to exactly 0, unlike a purchase in PerformMove. When no card
// is affordable, nothing is drawn from r and the turn goes on.
void AI::AIRedeemProperty() {
    std::vector<Card*> candidates;
    for (Card* card : mAIPlayer->mOwnedCards) {
        if (card->IsCardInMortgage() && card->mProperty->mRedeemValue <= mAIPlayer->mMoney) {
            candidates.push_back(card);
        }
    }
    if (!candidates.empty()) {
        mGame->RedeemCard(
            *candidates[static_cast<std::size_t>(r.Next(0, static_cast<int>(candidates.size())))]->mTile);
    }
    OnPreRollDecisionsComplete();
}

void AI::AIBuildHouse() {
    // The candidates are counted, one is drawn, and a second pass finds it: no list is built.
    const auto visitCandidates = [this](const auto& visit) {
        mAIPlayer->VisitCompleteBuildableGroups([&](std::span<Card* const> groupCards) {
            for (Card* card : groupCards) {
                // visit comes last in the condition, so it sees only cards that passed every other
                // test; moved forward, it would count cards that cannot be built on.
                if (Player::IsHouseBuildSymmetricallyValid(*card, groupCards) &&
                    card->mProperty->mConstruction <= mAIPlayer->mMoney && !card->HasHotel() &&
                    visit(*card)) {
                    return true;
                }
            }
            return false;
        });
    };
    int count = 0;
    visitCandidates([&count](Card&) {
        ++count;
        return false;
    });
    if (count > 0) {
        // With count 3 and drawn 1, the first card leaves drawn at 0 and the second stops the
        // search. chosen is overwritten at each visit and so ends as the drawn card. Both passes
        // must meet the same cards, so nothing may change the board or the balance between them.
        int drawn = r.Next(0, count);
        Card* chosen = nullptr;
        visitCandidates([&](Card& card) {
            chosen = &card;
            return drawn-- == 0;
        });
        mGame->BuildHousesAndHotel(*chosen->mTile);
    }
    OnPreRollDecisionsComplete();
}

void AI::AIOfferTrade() {
    const std::vector<Card*> needed = mAIPlayer->GetCardsNeededFromOtherPlayers();
    if (needed.empty()) {
        OnPreRollDecisionsComplete();
        return;
    }
    Card* wanted = needed[static_cast<std::size_t>(r.Next(0, static_cast<int>(needed.size())))];
    const std::optional<int> offered = OfferFor(*wanted);
    if (!offered) {
        OnPreRollDecisionsComplete();
        return;
    }
    const int receiver = SeatOf(wanted->GetOwner());
    // Noted before the offer goes out and whatever the answer, so a refused offer starts the
    // waiting time too.
    mLastOfferTurn[static_cast<std::size_t>(mAIPlayer->mID)][static_cast<std::size_t>(receiver)] =
        mGame->mTurnCount;
    mGame->OfferTrade(mAIPlayer->mID, {wanted}, *offered, receiver, {}, 0);
    // Offline the settled trade hands the turn back; online the answer comes by itself.
    if (!mGame->IsOffline()) {
        Later(kDecisionSeconds, mAIPlayer->mID, [this] { OnPreRollDecisionsComplete(); });
    }
}

std::optional<int> AI::OfferFor(const Card& wanted) {
    const int receiver = SeatOf(wanted.GetOwner());
    const int lastOffer =
        mLastOfferTurn[static_cast<std::size_t>(mAIPlayer->mID)][static_cast<std::size_t>(receiver)];
    // After an offer in turn 5 the seat is left alone up to turn 16 and may be asked again in turn
    // 17. The -1 of a seat not yet asked skips the test.
    if (lastOffer >= 0 && mGame->mTurnCount - lastOffer < kTurnsBetweenOffersToASeat) {
        return std::nullopt;
    }
    // A price of 200 gives offers from 160 to 200: the discount is at most 200 / 5 = 40, and the
    // upper bound of price + 1 is itself excluded. A seat holding exactly the price makes no
    // offer, so even a full-price deal leaves it some cash.
    const int price = wanted.mProperty->mBuyout;
    if (price >= mAIPlayer->mMoney) {
        return std::nullopt;
    }
    // Near the price the owner paid, never far below it: a lowball bid only asks to be turned down, and
    // one above the price would drain the cash the completed group needs for houses.
    const int offered = r.Next(price - price / kOfferDiscountDivisor, price + 1);
    const Player& owner = mGame->PlayerAt(receiver);
    if (owner.IsAI() &&
        !IsDealFeasible(mAIPlayer->mID, receiver, Appraise(owner, {&wanted}, 0, offered, {}))) {
        return std::nullopt;
    }
    return offered;
}

void AI::OnTradeStatusComplete() {
    OnPreRollDecisionsComplete();
}

void AI::OnTradedMortgagedProperty(int id) {
    mGame->AIKeepSitesMortgaged(id);
}

// Draws a bid from the least bid up to half the price, or from there up to the full price, and
// folds once the price is reached. With a price of 200 and 500 in hand, a minimum of 20 gives 20
// to 99, a minimum of 120 gives 120 to 199, and a minimum of 200 folds. A seat with less than the
// price uses its own money as the upper bound when the half-price range does not apply.
void AI::OnAIBidSession(int seat) {
    AuctionHouse& auction = *mGame->mAuctionHouse;
    const int money = mGame->PlayerAt(seat).mMoney;
    const int minimum = auction.mCurrentBidAmount;
    const int price = mGame->GetProperty(auction.mCurrentTile->GetID()).mBuyout;
    const int half = price / 2;
    int richestRival = 0;
    for (int other = 0; other < auction.mPlayerCount; ++other) {
        if (other != seat && !auction.IsFolded(other)) {
            richestRival = std::max(richestRival, mGame->PlayerAt(other).mMoney);
        }
    }
    int bid = 0;
    // Tested first so that the last range below, from the minimum up to the seat's money, cannot
    // be empty.
    if (minimum >= money) {
        mGame->AIFold(seat);
        return;
    }
    if (half < money && minimum < half) {
        bid = mAuctionRandom.Next(minimum, half);
    } else if (price < minimum) {
        mGame->AIFold(seat);
        return;
    } else if (price < money && minimum < price) {
        bid = mAuctionRandom.Next(minimum, price);
    } else if (money >= price) {
        mGame->AIFold(seat);
        return;
    } else {
        bid = mAuctionRandom.Next(minimum, money);
    }
    // The opening bid is 1 whatever was drawn; the final max lifts it to the minimum if that is
    // higher.
    if (auction.GetHighestAmount() == 0) {
        bid = 1;
    }
    // Just enough to beat what any remaining rival could pay, but never below the least bid: a bid must top
    // every bid made so far, also those of bidders who have left.
    if (bid > richestRival) {
        // A draw of 150 against a richest rival with 90 becomes 91; with a minimum of 95, the max
        // below lifts it to 95.
        bid = richestRival + 1;
    }
    mGame->AIBid(seat, std::max(bid, minimum));
}

void AI::DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                       int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney,
                       JobQueueComplete onJobComplete) {
    // Loaded before the decision because AcceptOffer and DeclineOffer later answer the offer
    // without naming it.
    mGame->mTradeDecision->OnLoadTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID,
                                            initiatorCards, deciderMoney);
    const Player& decider = mGame->PlayerAt(deciderID);
    // Each sum is what that side would receive, so it is built from the other side's cards and
    // money. A bid of 160 for a card with a mortgage value of 100 gives the initiator 100 and the
    // decider 160.
    const int initiatorNetworth = deciderMoney + MortgageValues(deciderCards);
    const int deciderNetworth = initiatorMoney + MortgageValues(initiatorCards);
    DecideDealMerit(initiatorNetworth, deciderNetworth, BreaksUpGroup(decider, deciderCards), initiatorID,
                    deciderID, decider.mMoney < 100, std::move(onJobComplete));
}

// Repeats the sums and the money limit of 100 from DecideOnTrade. The two must change together, or
// OfferFor would foresee answers that the deciding seat does not give.
AI::Deal AI::Appraise(const Player& decider, const std::vector<const Card*>& deciderCards, int deciderMoney,
                      int initiatorMoney, const std::vector<const Card*>& initiatorCards) {
    return GradeDeal(deciderMoney + MortgageValues(deciderCards),
                     initiatorMoney + MortgageValues(initiatorCards), BreaksUpGroup(decider, deciderCards),
                     decider.mMoney < 100);
}

void AI::DecideDealMerit(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, int initiatorID,
                         int deciderID, bool beConsiderate, JobQueueComplete onJobComplete) {
    const Deal deal = GradeDeal(initiatorNetworth, deciderNetworth, hasGroupFlag, beConsiderate);
    // There is one slot for the callback, so only one trade decision may be pending at a time. The
    // grade is settled now; the pause only delays the answer.
    mTradeJobComplete = std::move(onJobComplete);
    if (IsDealFeasible(initiatorID, deciderID, deal)) {
        Later(kDecisionSeconds, deciderID, [this] { AcceptOffer(); });
    } else {
        Later(kDecisionSeconds, deciderID, [this] { DeclineOffer(); });
    }
}

void AI::AcceptOffer() {
    mGame->mTradeDecision->OnAcceptTradeOffer();
    // The slot is emptied before the callback runs, so a callback that leads to another trade
    // decision can store its own without losing it here.
    Signal(std::exchange(mTradeJobComplete, {}));
}

void AI::DeclineOffer() {
    mGame->mTradeDecision->OnDeclineTradeOffer();
    Signal(std::exchange(mTradeJobComplete, {}));
}

void AI::OnPerformMove(Tile& tile) {
    // The move may be another device's turn carried on here, so the seat is always the active one.
    mAIPlayer = &mGame->ActivePlayer();
    mCurrentTile = &tile;
    Later(kDecisionSeconds, mAIPlayer->mID, [this] { PerformMove(); });
}

// Ownership is not checked, so this expects a property that is still for sale. On other tiles it
// does nothing, and the turn does not move on from here.
void AI::PerformMove() {
    const Tile& tile = *mCurrentTile;
    if (!mGame->mBoard->IsAPropertyTile(tile.GetID())) {
        return;
    }
    // The last coin is never spent on a purchase: with exactly the price the property goes to auction.
    if (mAIPlayer->mMoney <= mGame->GetProperty(tile.GetID()).mBuyout) {
        mGame->AuctionSite();
    } else if (tile.mTileType == Game::TileTypes::City) {
        mGame->BuySite();
    } else if (tile.mTileType == Game::TileTypes::Station) {
        mGame->BuyStation();
    } else {
        mGame->BuyUtility();
    }
}

void AI::DecideOnPayOrTakeAChance() {
    // The draw gives 0 to 9, so 0, 1 and 2 choose the fine, three times in ten. A seat with 10 or
    // less takes the chance anyway, judged by its balance when the step runs.
    const int n = r.Next(0, 10);
    // Decided once the draw that asks has finished, as the answer would arrive from the room.
    Later(0.0, mAIPlayer->mID, [this, n] {
        if (n > 2 || mAIPlayer->mMoney <= kChestFine) {
            mGame->TakeAChance();
        } else {
            mGame->PayCC10Fine();
        }
    });
}

void AI::OnTurnComplete() {
    mAIPlayer = &mGame->ActivePlayer();
    Later(kDecisionSeconds, mAIPlayer->mID, [this] { EndTurn(); });
}

void AI::EndTurn() {
    mGame->AIEndTurn(false);
}

// Grades by the difference between the two sums as a percentage of their average. For 160 received
// against 100 given, the average is 130 and p about 46, a very good deal even when it breaks up a
// group. For 110 against 100, p is about 9.5, which is okay without a group and bad with one.
AI::Deal AI::GradeDeal(int initiatorNetworth, int deciderNetworth, bool hasGroupFlag, bool beConsiderate) {
    // The division is in whole numbers, so 100 and 121 average 110. A total of 1 gives 0 and is
    // treated like an empty offer, which keeps the percentages below from dividing by zero.
    const float average = static_cast<float>((initiatorNetworth + deciderNetworth) / 2);
    // Every real offer moves a card or money; an empty one has no merit to weigh.
    if (average == 0.0f) {
        return Deal::IsBadDeal;
    }
    Deal deal = Deal::IsBadDeal;
    if (deciderNetworth > initiatorNetworth) {
        const float p = static_cast<float>(deciderNetworth - initiatorNetworth) * 100.0f / average;
        if (!hasGroupFlag) {
            deal = p < 10.0f ? Deal::IsOkayDeal : p < 20.0f ? Deal::IsGoodDeal : Deal::IsVeryGoodDeal;
        } else if (p < 10.0f) {
            deal = Deal::IsBadDeal;
        } else if (p < 20.0f) {
            deal = Deal::IsOkayDeal;
        } else if (p < 30.0f) {
            deal = Deal::IsGoodDeal;
        } else if (p < 40.0f) {
            // Breaking up a group for a gain in this band is graded down on purpose.
            deal = Deal::IsOkayDeal;
        } else {
            deal = Deal::IsVeryGoodDeal;
        }
        if (deal == Deal::IsVeryGoodDeal) {
            return deal;
        }
    } else {
        const float p = static_cast<float>(initiatorNetworth - deciderNetworth) * 100.0f / average;
        // An even or slightly losing trade can still be okay: 95 received for 100 given makes p
        // about 5.2.
        deal = p < 10.0f && !hasGroupFlag ? Deal::IsOkayDeal : Deal::IsBadDeal;
    }
    if (beConsiderate && deal != Deal::IsVeryGoodDeal) {
        // Relies on Deal being declared from worst to best. The top grade is left out because no
        // value follows it. Even a bad deal becomes okay here, but IsDealFeasible still has to
        // agree.
        deal = static_cast<Deal>(static_cast<int>(deal) + 1);
    }
    return deal;
}

bool AI::IsDealFeasible(int initiatorID, int deciderID, Deal currentDeal) const {
    switch (currentDeal) {
        case Deal::IsBadDeal:
            return false;
        case Deal::IsOkayDeal:
            // An okay deal goes through only when the decider needs money and the initiator does
            // not; better grades pass whatever the balances.
            return !mGame->PlayerAt(initiatorID).NeedsMoney() && mGame->PlayerAt(deciderID).NeedsMoney();
        case Deal::IsGoodDeal:
        case Deal::IsVeryGoodDeal:
            return true;
    }
    return false;
}

}  // namespace Qel::Kestrav::Vantora
