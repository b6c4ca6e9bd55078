#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/Scheduler.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardEffects.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/Piece.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {

namespace {

// The card shown at the landing stays on screen this long before it takes effect.
constexpr double kDrawSeconds = 2.0;
constexpr int kPayOrTakeAChanceCard = 2;
// The trip to the station logs the salary it may earn on the way, although its text does not show it.
constexpr int kTripCard = 1;

using Walk = std::function<void(int destination, bool forward, JobQueueComplete onJobComplete)>;

const CardEffect* EffectOf(bool chance, int card) {
    const auto& effects = chance ? kChanceEffects : kCommunityChestEffects;
    // A card number outside the table yields null instead of reading past its end; ApplyCardEffect
    // then does nothing and reports a finished turn.
    if (card < 0 || card >= static_cast<int>(effects.size())) {
        return nullptr;
    }
    return &effects[static_cast<std::size_t>(card)];
}

Game::LogType LogOf(bool chance, int card) {
    return chance ? Game::ChanceLog(card) : Game::CommunityChestLog(card);
}

// The card leaves a decision to the drawer rather than a move, so the completion is not handed on.
bool LeavesDecision(bool chance, const Card* top) {
    const CardEffect* effect = top != nullptr ? EffectOf(chance, top->mCardID) : nullptr;
    return effect != nullptr && effect->mKind == CardEffect::Kind::PayOrTakeAChance;
}

std::string JoinedOrder(const std::vector<int>& order) {
    std::string text;
    for (int card : order) {
        // The separator goes in front of each number but the first: {3, 0, 15} becomes "3 0 15",
        // and an empty list becomes empty text.
        text += (text.empty() ? "" : " ") + std::to_string(card);
    }
    return text;
}

void OfferPayOrTakeAChance(GameManager& game, int drawer, int fine) {
    game.HideTileOptions();
    const Player& player = game.PlayerAt(drawer);
    // The window opens only where the local seat is the active one and IsPlayer holds; for an AI
    // drawer the computer port is asked instead. The fine needs enough money, while taking a
    // chance stays usable, so a poor seat still has an answer to give.
    if (game.mLocalID == game.mActiveID && game.ActivePlayer().IsPlayer()) {
        Options& options = game.mCardManager->mOptions;
        options.mPayFineButton.Show();
        options.mPayFineButton.SetUsable(player.mMoney >= fine);
        options.mTakeAChance.Show();
        options.mTakeAChance.SetUsable(true);
        game.mScreen->OpenWindow(Window::PayOrTakeAChance);
    } else if (player.IsAI() && game.mPorts.mComputer != nullptr) {
        game.mPorts.mComputer->DecideOnPayOrTakeAChance();
    }
}

// Applies card `card` of a deck to the seat owning the piece; true while the turn goes on (a walk, jail or
// the drawer's decision follows). A walk or jail carries the completion.
bool ApplyCardEffect(GameManager& game, Piece& piece, bool chance, int card, JobQueueComplete onJobComplete,
                     const Walk& walk) {
    const CardEffect* effect = EffectOf(chance, card);
    if (effect == nullptr) {
        return false;
    }
    const Game::Owner owner = piece.PieceOwner;
    const int drawer = SeatOf(owner);
    const Game::LogType log = LogOf(chance, card);
    Player& player = game.PlayerAt(drawer);
    switch (effect->mKind) {
        case CardEffect::Kind::Receive:
            game.CreditMoney(drawer, effect->mAmount, false);
            game.LogEvent(log, owner, "", effect->mAmount);
            return false;
        case CardEffect::Kind::Pay:
            game.DeductMoney(drawer, effect->mAmount, false);
            game.LogEvent(log, owner, "", effect->mAmount);
            return false;
        case CardEffect::Kind::CollectFromEach:
            // Bankrupt seats and the drawer are passed over. With four seats, one of the others
            // bankrupt, the drawer is credited twice. A seat is charged in full even when that
            // takes it below zero, which DeductMoney records as debt.
            for (int seat = 0; seat < game.mPlayerCount; ++seat) {
                if (seat != drawer && !game.PlayerAt(seat).mIsBankrupt) {
                    game.DeductMoney(seat, effect->mAmount, true);
                    game.CreditMoney(drawer, effect->mAmount, true);
                }
            }
            game.LogEvent(log, owner, "", effect->mAmount);
            return false;
        case CardEffect::Kind::Repairs: {
            // With a count of 11 and 2 hotels, 11 - 8 leaves 3 houses; at 25 a house and 100 a
            // hotel the charge is 75 + 200 = 275.
            const int hotels = player.GetHotelCount();
            // A hotel is counted as four houses, which are not charged beside it.
            const int houses = player.GetHouseCount() - 4 * hotels;
            const int charge = effect->mAmount * houses + effect->mHotelAmount * hotels;
            game.DeductMoney(drawer, charge, false);
            game.LogEvent(log, owner, "", charge);
            return false;
        }
        case CardEffect::Kind::GetOutOfJailFree: {
            Card* jailCard = chance ? game.mCardManager->mGetOutOfJailChanceCard
                                    : game.mCardManager->mGetOutOfJailCommunityChestCard;
            // A jail card held by a seat cannot be given out again, and in that case nothing is
            // logged either. Below, the flag on the card and the one on the seat are raised
            // together, as OnUseJailFreeCard lowers them together.
            if (jailCard == nullptr || jailCard->mIsPlayerOwned) {
                return false;
            }
            jailCard->mIsPlayerOwned = true;
            (chance ? player.mHasGetOutOfJailChanceCard : player.mHasGetOutOfJailCommunityChestCard) = true;
            game.LogEvent(log, owner, "", 0);
            return false;
        }
        case CardEffect::Kind::PayOrTakeAChance:
            // Raised before the offer, so that an answer given from within it already passes
            // CheckPayOrTakeAChance. This kind writes no log entry here because OnLandedOnCardTile
            // has written it at the landing.
            game.mIsPayOrTakeAChancePending = true;
            OfferPayOrTakeAChance(game, drawer, effect->mAmount);
            return true;
        case CardEffect::Kind::GoToJail:
            game.GoToJail(log, std::move(onJobComplete));
            return true;
        case CardEffect::Kind::WalkTo:
            walk(effect->mTile, true, std::move(onJobComplete));
            game.LogEvent(log, owner, "", chance && card == kTripCard ? Game::kSalary : 0);
            return true;
        case CardEffect::Kind::WalkBackTo:
            walk(effect->mTile, false, std::move(onJobComplete));
            game.LogEvent(log, owner, "", 0);
            return true;
        case CardEffect::Kind::WalkBack:
            // For this kind mTile is a number of steps, not a tile: from tile 7 with 3 steps the
            // walk goes back to tile 4.
            walk(piece.GetTileID() - effect->mTile, false, std::move(onJobComplete));
            game.LogEvent(log, owner, "", 0);
            return true;
    }
    return false;
}

}  // namespace

void GameManager::OnLandedOnCardTile(Piece& piece, bool chance, JobQueueComplete onJobComplete) {
    const Game::Owner drawer = piece.PieceOwner;
    LogEvent(chance ? Game::LogType::Chance : Game::LogType::CommunityChest, drawer, "", 0);
    const Card* top = chance ? mCardManager->TopChanceCard() : mCardManager->TopCommunityChestCard();
    if (top != nullptr) {
        if (!chance && top->mCardID == kPayOrTakeAChanceCard) {
            LogEvent(Game::CommunityChestLog(kPayOrTakeAChanceCard), drawer, "",
                     kCommunityChestEffects[kPayOrTakeAChanceCard].mAmount);
        }
        mPorts.mGameView->ShowDrawnCard(*top);
    }
    if (chance) {
        DrawChance(piece, true, false, drawer, std::move(onJobComplete));
    } else {
        DrawChest(piece, true, false, drawer, std::move(onJobComplete));
    }
}

// The card drawn, not the caller, decides whether the turn goes on, so the two flags are not read.
void GameManager::DrawChest(Piece& piece, bool /*isAutomatedMove*/, bool /*turnNotComplete*/,
                            Game::Owner currentTurn, JobQueueComplete onJobComplete) {
    mIsDrawingCard = true;
    // The piece is captured by reference and used only after the delay, so it has to outlive the
    // wait. The lambda is mutable because the stored completion is moved out of it at the end.
    After(kDrawSeconds, [this, &piece, currentTurn, job = std::move(onJobComplete)]() mutable {
        // Asked before OnCommunityChestDraw, because that uses up the top card and the deck may
        // then show another one.
        const bool decision = LeavesDecision(false, mCardManager->TopCommunityChestCard());
        const bool result = OnCommunityChestDraw(piece, job);
        if (!result) {
            mIsDrawingCard = false;
        }
        // A walk or jail took the completion with it; only a finished turn or a pending decision releases it.
        OnCompletedMove(piece, true, result, currentTurn,
                        !result || decision ? std::move(job) : JobQueueComplete{});
    });
}

void GameManager::DrawChance(Piece& piece, bool /*isAutomatedMove*/, bool /*turnNotComplete*/,
                             Game::Owner currentTurn, JobQueueComplete onJobComplete) {
    mIsDrawingCard = true;
    After(kDrawSeconds, [this, &piece, currentTurn, job = std::move(onJobComplete)]() mutable {
        // For a walk or jail the result is true: the completion travels with the move, so
        // OnCompletedMove gets an empty one, and mIsDrawingCard stays raised.
        const bool result = OnChanceDraw(piece, job);
        if (!result) {
            mIsDrawingCard = false;
        }
        OnCompletedMove(piece, true, result, currentTurn, result ? JobQueueComplete{} : std::move(job));
    });
}

bool GameManager::OnCommunityChestDraw(Piece& piece, JobQueueComplete onJobComplete) {
    HidePreviewCard();
    const Card* top = mCardManager->TopCommunityChestCard();
    if (top == nullptr) {
        return false;
    }
    // The number is copied before UsedCommunityCard, since top points at the deck's current card
    // and is not to be read after the deck changes.
    const int card = top->mCardID;
    mCardManager->UsedCommunityCard();
    return ApplyCardEffect(*this, piece, false, card, std::move(onJobComplete),
                           [this, &piece](int destination, bool forward, JobQueueComplete job) {
                               WalkTo(piece, destination, forward, std::move(job));
                           });
}

bool GameManager::OnChanceDraw(Piece& piece, JobQueueComplete onJobComplete) {
    HidePreviewCard();
    const Card* top = mCardManager->TopChanceCard();
    if (top == nullptr) {
        return false;
    }
    const int card = top->mCardID;
    mCardManager->UsedChanceCard();
    return ApplyCardEffect(*this, piece, true, card, std::move(onJobComplete),
                           [this, &piece](int destination, bool forward, JobQueueComplete job) {
                               WalkTo(piece, destination, forward, std::move(job));
                           });
}

void GameManager::WalkTo(Piece& piece, int destination, bool forward, JobQueueComplete onJobComplete) {
    mFastForward = true;
    mMovement->Move(piece, destination, forward, std::move(onJobComplete));
}

namespace {

// The card the active seat drew offers a fine or a Chance card, and the seat answers it.
Platform::Status CheckPayOrTakeAChance(const GameManager& game, int id) {
    if (!game.mIsPayOrTakeAChancePending) {
        return Platform::Status::Error("no card asks seat " + std::to_string(id) +
                                       " to pay or take a chance");
    }
    if (id != game.mActiveID) {
        return Platform::Status::Error("the card was drawn by seat " + std::to_string(game.mActiveID) +
                                       ", not seat " + std::to_string(id));
    }
    return Platform::Status::Ok();
}

// What either answer does first: the card's question is settled.
void CloseTheQuestion(GameManager& game) {
    game.mIsPayOrTakeAChancePending = false;
    if (game.mScreen->IsOpen(Window::PayOrTakeAChance)) {
        game.mScreen->CloseWindow(Window::PayOrTakeAChance);
    }
    game.HideTileOptions();
}

// The seat pays the fine, and its turn is complete.
Platform::Status PayChestFine(GameManager& game, CallRun* run, SeatNumber id) {
    if (Platform::Status check = CheckPayOrTakeAChance(game, id); !check || run == nullptr) {
        return check;
    }
    CloseTheQuestion(game);
    const int fine = kCommunityChestEffects[kPayOrTakeAChanceCard].mAmount;
    game.LogEvent(Game::LogType::Pay10, OwnerOfSeat(id), "", fine);
    game.DeductMoney(id, fine, false);
    game.mIsDrawingCard = false;
    game.OnTurnComplete();
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// Or it draws the top Chance card, which takes effect as any drawn card does.
Platform::Status ChooseChanceCard(GameManager& game, CallRun* run, SeatNumber id) {
    if (Platform::Status check = CheckPayOrTakeAChance(game, id); !check || run == nullptr) {
        return check;
    }
    CloseTheQuestion(game);
    game.LogEvent(Game::LogType::TookAChance, OwnerOfSeat(id), "", 0);
    if (const Card* top = game.mCardManager->TopChanceCard(); top != nullptr) {
        game.mPorts.mGameView->ShowDrawnCard(*top);
    }
    game.DrawChance(*game.PlayerAt(id).mPiece, true, false, OwnerOfSeat(game.mActiveID),
                    run->TakeCompletion());
    return Platform::Status::Ok();
}

const std::array<CallDefinition, 2> kCardCalls = {
    DefineCall<&PayChestFine>("OnPayCC10Fine", SenderRule::ActiveSeat),
    DefineCall<&ChooseChanceCard>("OnTakeAChance", SenderRule::ActiveSeat),
};

}  // namespace

std::span<const CallDefinition> CardCalls() {
    return kCardCalls;
}

void GameManager::PayCC10Fine() {
    ShowRefusal(mActiveID, Post<&PayChestFine>(SeatNumber(mActiveID)));
}

void GameManager::TakeAChance() {
    ShowRefusal(mActiveID, Post<&ChooseChanceCard>(SeatNumber(mActiveID)));
}

// The call text is "SendShuffleLists,<Community Chest>,<Chance>": each list gives the card numbers from the
// top down, separated by single spaces, e.g. "SendShuffleLists,3 0 15 ...,7 2 11 ...".
void GameManager::SendShuffleListsSyntax() {
    if (!IsOnlineMultiplayer() || !IsMasterClient() || mPorts.mNetwork == nullptr) {
        return;
    }
    mPorts.mNetwork->Send("SendShuffleLists," + JoinedOrder(mCardManager->CommunityChestOrder()) + "," +
                          JoinedOrder(mCardManager->ChanceOrder()));
}

// Each list is checked on its own: a bad one leaves its deck in the order it had.
void GameManager::SendShuffleLists(const std::vector<int>& communityChestList,
                                   const std::vector<int>& chanceList) {
    // Both loads run while the list is built, before the loop body starts, so a failure of the
    // first does not keep the second from being tried. Failures are only logged.
    for (const Platform::Status& status :
         {mCardManager->LoadCommunityChest(communityChestList), mCardManager->LoadChanceChest(chanceList)}) {
        if (!status) {
            Platform::DebugLog::Write(Platform::LogCategory::SpecialCards, status.Message());
        }
    }
}

}  // namespace Qel::Kestrav::Vantora
